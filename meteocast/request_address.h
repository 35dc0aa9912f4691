// The addresses of the forecast and of the place look-up: the service's
// hosts over HTTPS, or, when METEOCAST_HOST names HOST[:PORT] (a mirror or
// a local server), that host over plain HTTP for both. A value that is not
// a plain host and port is ignored.
#pragma once

#include <cstdint>

#include "place_lookup.h"

namespace meteocast {

constexpr char kForecastHost[] = "api.open-meteo.com";
constexpr char kServiceHome[] = "https://open-meteo.com/";
constexpr char kHostOverrideVariable[] = "METEOCAST_HOST";

constexpr uint32_t kPrefixSize = 320;

// The scheme and host of both addresses, then "/v1/forecast" or
// "/v1/search"; override is nullptr (or unusable) for the service's own.
void MakeAddressPrefixes(char *forecastPrefix, char *placePrefix, const char *override);

// The prefixes for the host that the environment chooses.
void MakeAddressPrefixesFromEnvironment(char *forecastPrefix, char *placePrefix);

// The forecast for the coordinates: the current weather, days daily
// values, in the place's own time zone, wind in m/s. 0 when the address
// does not fit in size bytes (url is then ""), else 1.
[[nodiscard]] uint32_t ComposeForecastAddress(char *url, uint32_t size, const char *prefix, const char *latitude,
                                              const char *longitude, uint32_t days);


} // namespace meteocast
