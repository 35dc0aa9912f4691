// The addresses of the forecast, the place look-up and the air quality:
// the service's hosts over HTTPS, or, when METEOCAST_HOST names HOST[:PORT]
// (a mirror or a local server), that host over plain HTTP for all three. A value that is not
// a plain host and port is ignored.
#pragma once

#include "place_lookup.h"

#include <cstdint>

namespace meteocast {

constexpr char kForecastHost[] = "api.open-meteo.com";
constexpr char kAirHost[] = "air-quality-api.open-meteo.com";
constexpr char kServiceHome[] = "https://open-meteo.com/";
constexpr char kHostOverrideVariable[] = "METEOCAST_HOST";

constexpr uint32_t kPrefixSize = 320;

// The scheme and host of the three addresses, then "/v1/forecast",
// "/v1/search" or "/v1/air-quality"; override is nullptr (or unusable) for
// the service's own.
void MakeAddressPrefixes(char *forecastPrefix, char *placePrefix, char *airPrefix, const char *override);

// The prefixes for the host that the environment chooses.
void MakeAddressPrefixesFromEnvironment(char *forecastPrefix, char *placePrefix, char *airPrefix);

// What one forecast asks for besides the coordinates.
struct ForecastQuery {
    uint32_t days;            // 1..7
    uint32_t hours;           // 0..48 hourly steps after the current one
    const char *windUnit;     // the service's name: "ms", "kmh", "mph", "kn"
};

// The forecast for the coordinates: the current weather, the hourly steps
// (one more than asked, as the current hour comes first), days daily
// values, in the place's own time zone. 0 when the address does not fit
// in size bytes (url is then ""), else 1.
[[nodiscard]] uint32_t ComposeForecastAddress(char *url, uint32_t size, const char *prefix, const char *latitude,
                                              const char *longitude, const ForecastQuery &query);

// The air quality now for the coordinates: the index (european_aqi, or
// us_aqi with us), PM2.5, PM10, ozone and the pollens. 0 when it does not
// fit (url is then ""), else 1.
[[nodiscard]] uint32_t ComposeAirAddress(char *url, uint32_t size, const char *prefix, const char *latitude,
                                         const char *longitude, bool us);

// The look-up of the place name (place_lookup.h).
using ::ComposePlaceAddress;

} // namespace meteocast
