// The user's country date settings, as the forecast readers write dates:
// the order code and the separator from the process's country information.
#pragma once

#include <cstdint>

// 0 month-day-year, 1 day-month-year, 2 year-month-day; any other code is
// read as month-day-year.
struct CountryDate {
    uint32_t format;
    char separator[2]; // one character
};

// The settings of country 0, code page 0; code 3 and "." when the query
// fails.
CountryDate QueryCountryDate();
