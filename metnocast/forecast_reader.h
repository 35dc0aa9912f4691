// Reads the compact Locationforecast (GeoJSON: properties.timeseries[],
// each with time, data.instant.details and next_1_hours / next_6_hours /
// next_12_hours summaries and amounts) into the instance's records: the
// first step as the weather now, the next steps as hours, and the days by
// the local date of this machine, each with its lowest and highest
// temperature, the weather around midday and its amount of precipitation.
#pragma once

#include "country_date.h"
#include "metno_instance.h"

namespace metnocast {

// Sets instance.recordCount, hourCount, dayCount and the records; a reply
// without a timeseries sets no record.
void ReadForecast(MetnoInstance &instance, const char *fileName, const CountryDate &date);

} // namespace metnocast
