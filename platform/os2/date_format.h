// Reading a locale's date format (the strftime text of nl_langinfo(D_FMT))
// as the system's date settings: the order of day, month and year and the
// one character between the first two of them.
#pragma once

#include <cstdint>

namespace os2 {

enum DateOrder : uint32_t { kMonthDayYear = 0, kDayMonthYear = 1, kYearMonthDay = 2 };

struct DateSettings {
    DateOrder order;
    char separator; // printable ASCII, neither letter nor digit
};

// False when the format does not hold exactly one day, one month and one
// year field in one of the three orders, holds a time field, or has no
// usable separator between its first two fields. Weekday fields are
// skipped; %D and %F count as their expansions.
bool ParseDateFormat(const char *format, DateSettings *settings);

} // namespace os2
