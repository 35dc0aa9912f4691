// Forecast times arrive as "2009-03-05 09:00"; the date part is rewritten
// in the order and with the separator of the user's country.
#pragma once

#include <cstdint>

#include "country_date.h"

namespace sixcast {

constexpr uint32_t kDateTextSize = 32; // the record's time text

// Rewrites a leading year-month-day date (year from 2009, month up to 12,
// day 1 to 31) of text (kDateTextSize bytes, terminated); anything after
// the day's digits follows unchanged. Any other text stays as it is.
void RewriteForecastDate(char *text, const CountryDate &settings);

} // namespace sixcast
