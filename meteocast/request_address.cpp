#include "request_address.h"

#include <cstring>

#include "query_value.h"
#include "service_host.h"
#include "text.h"

namespace meteocast {

namespace {

constexpr char kForecastPath[] = "/v1/forecast";
constexpr char kPlacePath[] = "/v1/search";

// What the forecast asks for besides the coordinates and the days.
constexpr char kForecastQuery[] =
    "&current=temperature_2m,apparent_temperature,relative_humidity_2m,weather_code,wind_speed_10m,"
    "wind_direction_10m,pressure_msl"
    "&daily=weather_code,temperature_2m_min,temperature_2m_max,precipitation_probability_max"
    "&timezone=auto&wind_speed_unit=ms&forecast_days=";

static_assert(kPrefixSize > sizeof "https://" + sizeof kPlaceHost + kMaxServiceHost + sizeof kForecastPath);

// Appends text as it stands; false (url "") when it does not fit.
bool AppendPlain(char *url, uint32_t size, const char *text) {
    std::size_t before = strnlen(url, size);
    if (TextAppend(url, size, text) != before + std::strlen(text)) {
        url[0] = '\0';
        return false;
    }
    return true;
}

} // namespace

void MakeAddressPrefixes(char *forecastPrefix, char *placePrefix, const char *override) {
    if (IsServiceHost(override)) {
        TextFormat(forecastPrefix, kPrefixSize, "http://%s%s", override, kForecastPath);
        TextFormat(placePrefix, kPrefixSize, "http://%s%s", override, kPlacePath);
    } else {
        TextFormat(forecastPrefix, kPrefixSize, "https://%s%s", kForecastHost, kForecastPath);
        TextFormat(placePrefix, kPrefixSize, "https://%s%s", kPlaceHost, kPlacePath);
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
    bool fits = AppendPlain(url, size, prefix) && AppendPlain(url, size, "?latitude=") &&
                AppendQueryValue(url, size, latitude) && AppendPlain(url, size, "&longitude=") &&
                AppendQueryValue(url, size, longitude) && AppendPlain(url, size, kForecastQuery) &&
                AppendPlain(url, size, daysText);
    return fits ? 1 : 0;
}

uint32_t ComposePlaceAddress(char *url, uint32_t size, const char *prefix, const char *place) {
    if (size == 0)
        return 0;
    url[0] = '\0';
    bool fits = AppendPlain(url, size, prefix) && AppendPlain(url, size, "?name=") &&
                AppendQueryValue(url, size, place) && AppendPlain(url, size, "&count=1");
    return fits ? 1 : 0;
}

} // namespace meteocast
