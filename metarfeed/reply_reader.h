// Reads the data interface's METAR reply (a JSON array of reports with
// icaoId, obsTime, temp, dewp, wdir, wspd, wgst, visib, altim, wxString,
// clouds, fltCat, rawOb and name) into the instance's records: one per
// station of the setting that the reply holds, in the setting's order.
#pragma once

#include "country_date.h"
#include "metar_instance.h"

namespace metarfeed {

constexpr char kNoReport[] = "No report from the station";

// Sets instance.recordCount and the records; a reply that is an array
// without a report of any station stores kNoReport (translated) as the
// error text. A file that is not a JSON array sets no record.
void ReadMetarReply(MetarInstance &instance, const char *fileName, const CountryDate &date);

} // namespace metarfeed
