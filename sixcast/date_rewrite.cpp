/*
 * Parses a leading year-month-day date and writes it back in the country's order, leaving text
 * that fails a check untouched.
 */
#include "date_rewrite.h"

#include "decimal.h"
#include "os2api.h"
#include "text.h"

namespace sixcast {

DateSettings QueryDateSettings() {
    COUNTRYCODE code{0, 0};
    COUNTRYINFO info{};
    uint32_t actual = 0;
    if (DosQueryCtryInfo(sizeof info, &code, &info, &actual) != NO_ERROR)
        return DateSettings{3, "."};
    DateSettings settings{info.fsDateFmt, ""};
    // Only the first character of the country's separator is kept.
    TextCopyN(settings.separator, sizeof settings.separator, info.szDateSeparator, 1);
    return settings;
}

void RewriteForecastDate(char *text, const DateSettings &settings) {
    uint32_t year = 0, month = 0, day = 0;
    const char *end = nullptr;
    if (!ReadUnsigned(text, &year, &end) || *end != '-' || year < 2009)
        return;
    if (!ReadUnsigned(end + 1, &month, &end) || *end != '-' || month > 12)
        return;
    // The end pointer now stands behind the day, so the rest of the text, such as " 09:00", is
    // carried over by the formats below.
    if (!ReadUnsigned(end + 1, &day, &end) || day == 0 || day > 31)
        return;

    // Composed in a buffer of its own because end still points into text. With format 1 and ".",
    // "2009-03-05 09:00" becomes "5.03.2009 09:00"; only this format pads the month.
    char rewritten[kDateTextSize];
    const char *sep = settings.separator;
    switch (settings.format) {
    case 1:
        TextFormat(rewritten, sizeof rewritten, "%u%s%.2u%s%u%s", day, sep, month, sep, year, end);
        break;
    case 2:
        TextFormat(rewritten, sizeof rewritten, "%u%s%u%s%u%s", year, sep, month, sep, day, end);
        break;
    default:
        TextFormat(rewritten, sizeof rewritten, "%u%s%u%s%u%s", month, sep, day, sep, year, end);
        break;
    }
    TextCopy(text, kDateTextSize, rewritten);
}

} // namespace sixcast
