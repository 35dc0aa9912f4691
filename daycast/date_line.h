// The start of a day's date line: day, month and year in the order of the
// user's country, joined by its separator, then ", ". The reader puts the
// document's short date text behind it.
#pragma once

#include <cstdint>

#include "country_date.h"

namespace daycast {

constexpr uint32_t kDateLineLimit = 31; // the line holds at most 30 characters

// Writes the three texts (at most 7 characters each) into line (at least
// kDateLineLimit bytes) ordered by the country's format: 2 year-month-day,
// 1 day-month-year, any other month-day-year. A middle element of one
// character gets a leading "0"; the others stay as they are. Returns the
// characters written.
uint32_t WriteDateOrder(char *line, const char *day, const char *month, const char *year,
                        const CountryDate &country);

} // namespace daycast
