// DosQueryCtryInfo for the process's own country: the date settings come
// from the date format of the current LC_TIME locale (as the program's
// setlocale chose it), the number separators from LC_NUMERIC. The user
// picks the date order by LC_TIME, as on the original system by country.
//
// nl_langinfo rather than newlocale: glibc's newlocale leaks its search
// path on every call while LOCPATH is set.
#include <cstring>

#include <langinfo.h>

#include "date_format.h"
#include "os2_export.h"
#include "os2api.h"

namespace {

constexpr std::size_t kFormatSize = 128; // bytes, with the terminator; real formats are short

// A copy of the current locale's date format at once, before another
// setlocale could replace the text; false when it is too long to be one.
bool CurrentDateFormat(char (&format)[kFormatSize]) {
    const char *text = nl_langinfo(D_FMT);
    if (text == nullptr)
        return false;
    std::size_t length = strnlen(text, kFormatSize);
    if (length == kFormatSize)
        return false;
    std::memcpy(format, text, length + 1);
    return true;
}

// A text of at most one character: the first byte of the locale's text
// when it is plain ASCII, else fallback (a multibyte character does not fit).
void SingleCharacter(char out[2], nl_item item, char fallback) {
    const char *text = nl_langinfo(item);
    unsigned char first = text != nullptr ? static_cast<unsigned char>(text[0]) : 0x80;
    out[0] = first < 0x80 ? static_cast<char>(first) : fallback;
    out[1] = '\0';
}

} // namespace

extern "C" OS2_EXPORT APIRET DosQueryCtryInfo(uint32_t size, const COUNTRYCODE *code, COUNTRYINFO *info,
                                              uint32_t *actual) {
    if (code == nullptr || info == nullptr || actual == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (code->country != 0 || code->codepage != 0)
        return ERROR_INVALID_PARAMETER;

    char format[kFormatSize];
    os2::DateSettings date{};
    if (!CurrentDateFormat(format) || !os2::ParseDateFormat(format, &date))
        return ERROR_NLS_NO_COUNTRY_FILE;

    // country and codepage stay 0: the process's own, which is all we serve.
    COUNTRYINFO filled{};
    filled.fsDateFmt = date.order;
    filled.szDateSeparator[0] = date.separator;
    SingleCharacter(filled.szDecimal, RADIXCHAR, '.');
    SingleCharacter(filled.szThousandsSeparator, THOUSEP, '\0');
    filled.szTimeSeparator[0] = ':';
    filled.szDataSeparator[0] = ',';
    filled.cDecimalPlace = 2;

    uint32_t copied = size < sizeof filled ? size : static_cast<uint32_t>(sizeof filled);
    std::memcpy(info, &filled, copied);
    *actual = copied;
    return NO_ERROR;
}
