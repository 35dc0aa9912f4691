// Forecast times arrive as "2009-03-05 09:00" (or a bare "2026-12-24");
// the date part is rewritten in the order and with the separator of the
// user's country.
#pragma once

#include <cstdint>

#include "country_date.h"

constexpr uint32_t kForecastDateSize = 32; // a forecast time text

// Rewrites a leading year-month-day date (year from 2009, month up to 12,
// day 1 to 31) of text (kForecastDateSize bytes, terminated); anything after
// the day's digits follows unchanged. Any other text stays as it is.
void RewriteForecastDate(char *text, const CountryDate &settings);
