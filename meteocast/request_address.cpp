#include "request_address.h"

#include <cstring>

#include "query_value.h"
#include "service_host.h"
#include "text.h"

namespace meteocast {

namespace {

constexpr char kForecastPath[] = "/v1/forecast";

// What the forecast asks for besides the coordinates and the days.
constexpr char kForecastQuery[] =
    "&current=temperature_2m,apparent_temperature,relative_humidity_2m,weather_code,wind_speed_10m,"
    "wind_direction_10m,pressure_msl"
    "&daily=weather_code,temperature_2m_min,temperature_2m_max,precipitation_probability_max"
    "&timezone=auto&wind_speed_unit=ms&forecast_days=";

static_assert(kPrefixSize > sizeof "https://" + sizeof kPlaceHost + kMaxServiceHost + sizeof kForecastPath);

} // namespace

void MakeAddressPrefixes(char *forecastPrefix, char *placePrefix, const char *override) {
    MakePlacePrefix(placePrefix, kPrefixSize, override);
    if (IsServiceHost(override)) {
        TextFormat(forecastPrefix, kPrefixSize, "http://%s%s", override, kForecastPath);
    } else {
        TextFormat(forecastPrefix, kPrefixSize, "https://%s%s", kForecastHost, kForecastPath);
    }
}

void MakeAddressPrefixesFromEnvironment(char *forecastPrefix, char *placePrefix) {
    MakeAddressPrefixes(forecastPrefix, placePrefix, ServiceHost(kHostOverrideVariable, nullptr));
}

uint32_t ComposeForecastAddress(char *url, uint32_t size, const char *prefix, const char *latitude,
                                const char *longitude, uint32_t days) {
    if (size == 0)
        return 0;
    url[0] = '\0';
    char daysText[12];
    TextFormat(daysText, sizeof daysText, "%u", days);
    bool fits = AppendAddressText(url, size, prefix) && AppendAddressText(url, size, "?latitude=") &&
                AppendQueryValue(url, size, latitude) && AppendAddressText(url, size, "&longitude=") &&
                AppendQueryValue(url, size, longitude) && AppendAddressText(url, size, kForecastQuery) &&
                AppendAddressText(url, size, daysText);
    return fits ? 1 : 0;
}

} // namespace meteocast
