/*
 * Builds the start of a date line by choosing which text comes first, middle and last, padding the
 * middle one and joining them.
 */
#include "date_line.h"

#include <cstring>

#include "text.h"

namespace daycast {

namespace {

constexpr std::size_t kElementSize = 8; // 7 characters read, and a terminator

} // namespace

uint32_t WriteDateOrder(char *line, const char *day, const char *month, const char *year,
                        const CountryDate &country) {
    const char *first = month;
    const char *middle = day;
    const char *last = year;
    if (country.format == 2) {
        first = year;
        middle = month;
        last = day;
    } else if (country.format == 1) {
        first = day;
        middle = month;
        last = year;
    }

    // Day 5, month 6, year 2026 with separator "." give "5.06.2026, " in format 1; an empty middle
    // text stays empty.
    char padded[kElementSize];
    TextCopy(padded, sizeof padded, middle);
    if (std::strlen(padded) == 1)
        TextFormat(padded, sizeof padded, "0%s", middle);

    const char *sep = country.separator;
    return static_cast<uint32_t>(
        TextFormat(line, kDateLineLimit, "%s%s%s%s%s, ", first, sep, padded, sep, last));
}

} // namespace daycast
