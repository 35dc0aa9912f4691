// The addresses of the two services: their hosts over HTTPS, or, when
// ALERTFEED_HOST names HOST[:PORT] (a mirror or a local server), that host
// over plain HTTP for both. A value that is not a plain host and port is
// ignored.
#pragma once

#include <cstdint>

#include "alertfeed_state.h"

namespace alertfeed {

constexpr char kNwsHost[] = "api.weather.gov";
constexpr char kMeteoAlarmHost[] = "feeds.meteoalarm.org";
constexpr char kServiceHome[] = "https://www.weather.gov/";
constexpr char kHostOverrideVariable[] = "ALERTFEED_HOST";

// The scheme, host and path of both addresses up to their variable part;
// override is nullptr (or unusable) for the services' own.
void MakeAddressPrefixes(ModuleState &state, const char *override);
void MakeAddressPrefixesFromEnvironment(ModuleState &state);

// The active alerts of the instance's point (NWS, "?point=LAT,LON" with at
// most four decimals, as the service asks) or the country's feed
// (MeteoAlarm). 0 when the address does not fit in size bytes (url is
// then ""), else 1.
[[nodiscard]] uint32_t ComposeAlertAddress(char *url, uint32_t size, const ModuleState &state,
                                           const AlertfeedInstance &instance);

} // namespace alertfeed
