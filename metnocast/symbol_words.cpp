/*
 * Finds the words for a symbol by trimming it from the end: one time-of-day suffix, then a check
 * for thunder, then an exact match in the table. The symbol is never copied or changed; a
 * shrinking length marks where the remaining name stops, so later comparisons are counted.
 */
#include "symbol_words.h"

#include <cstddef>
#include <cstring>

#include "weather_code_words.h"

namespace metnocast {

namespace {

struct Symbol {
    const char *name;
    int code;            // a WMO code of the shared table, or -1
    const char *words;   // when code is -1
};

// Thunder in any form is the table's thunderstorm, as meteocast words 95.
constexpr Symbol kSymbols[] = {
    {"clearsky", 0, nullptr},
    {"fair", 1, nullptr},
    {"partlycloudy", 2, nullptr},
    {"cloudy", 3, nullptr},
    {"fog", 45, nullptr},
    {"lightrain", 61, nullptr},
    {"rain", 63, nullptr},
    {"heavyrain", 65, nullptr},
    {"lightrainshowers", 80, nullptr},
    {"rainshowers", 81, nullptr},
    {"heavyrainshowers", 82, nullptr},
    {"lightsnow", 71, nullptr},
    {"snow", 73, nullptr},
    {"heavysnow", 75, nullptr},
    {"lightsnowshowers", 85, nullptr},
    {"snowshowers", 85, nullptr},
    {"heavysnowshowers", 86, nullptr},
    {"lightsleet", -1, "light sleet"},
    {"sleet", -1, "sleet"},
    {"heavysleet", -1, "heavy sleet"},
    {"lightsleetshowers", -1, "sleet showers"},
    {"sleetshowers", -1, "sleet showers"},
    {"heavysleetshowers", -1, "sleet showers"},
};

constexpr const char *kSuffixes[] = {"_day", "_night", "_polartwilight"};
constexpr char kThunder[] = "andthunder";

} // namespace

const char *SymbolWords(const char *symbol) {
    std::size_t length = std::strlen(symbol);
    for (const char *suffix : kSuffixes) {
        std::size_t n = std::strlen(suffix);
        // "partlycloudy_day" goes from 16 characters to 12. The strict comparison keeps a symbol
        // that is nothing but a suffix from becoming empty.
        if (length > n && std::strcmp(symbol + length - n, suffix) == 0) {
            length -= n;
            break;
        }
    }
    std::size_t thunder = sizeof kThunder - 1;
    // A trimmed suffix may still follow, hence strncmp: "rainandthunder_day" has length 14 here
    // and its last ten characters match. Whatever precedes the thunder is not looked up.
    if (length > thunder && std::strncmp(symbol + length - thunder, kThunder, thunder) == 0)
        return WeatherCodeWords(95);
    for (const Symbol &entry : kSymbols) {
        // Without the length test, "rain" would also match the first four letters of
        // "rainshowers".
        if (std::strlen(entry.name) == length && std::strncmp(entry.name, symbol, length) == 0)
            return entry.code >= 0 ? WeatherCodeWords(entry.code) : entry.words;
    }
    return nullptr;
}

} // namespace metnocast
