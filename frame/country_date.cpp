/*
 * Fetches the country's date order and separator, or a fixed fallback.
 */
#include "country_date.h"

#include "os2api.h"
#include "text.h"

CountryDate QueryCountryDate() {
    COUNTRYCODE code{0, 0};
    COUNTRYINFO info{};
    uint32_t actual = 0;
    if (DosQueryCtryInfo(sizeof info, &code, &info, &actual) != NO_ERROR)
        return CountryDate{3, "."};
    CountryDate settings{info.fsDateFmt, ""};
    // One character at most, which leaves room for the terminator.
    TextCopyN(settings.separator, sizeof settings.separator, info.szDateSeparator, 1);
    return settings;
}
