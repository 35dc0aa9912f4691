/*
 * Builds the request addresses for the forecast and the air quality in buffers of the caller. The
 * prefixes come first, holding scheme, host and path for either the service or an override host;
 * the Compose functions then append the coordinates and the query to a prefix. Each piece is
 * appended only if the one before it fitted, and the result tells whether the whole address did.
 */
#include "request_address.h"

#include <cstring>

#include "query_value.h"
#include "service_host.h"
#include "text.h"

namespace meteocast {

namespace {

constexpr char kForecastPath[] = "/v1/forecast";
constexpr char kAirPath[] = "/v1/air-quality";

// What the forecast asks for besides the coordinates, the days, the hours
// and the wind's unit.
constexpr char kCurrentQuery[] =
    "&current=temperature_2m,apparent_temperature,relative_humidity_2m,weather_code,wind_speed_10m,"
    "wind_direction_10m,pressure_msl,wind_gusts_10m,precipitation,uv_index,visibility,cloud_cover";
// Ends in "forecast_hours=", so the number has to be appended directly after it; kDailyQuery ends
// the same way for the days.
constexpr char kHourlyQuery[] =
    "&hourly=temperature_2m,weather_code,precipitation_probability,precipitation,wind_speed_10m,"
    "wind_direction_10m&forecast_hours=";
constexpr char kDailyQuery[] =
    "&daily=weather_code,temperature_2m_min,temperature_2m_max,precipitation_probability_max,sunrise,sunset,"
    "daylight_duration&timezone=auto&forecast_days=";
// Ten variables, as the service counts one call.
constexpr char kAirQuery[] =
    ",pm2_5,pm10,ozone,alder_pollen,birch_pollen,grass_pollen,mugwort_pollen,olive_pollen,ragweed_pollen"
    "&timezone=auto";

// Counts both the service's host and the longest override, though a prefix holds only one of them,
// so either form fits. The three fixed sizes add up to 56, which leaves kMaxServiceHost below 264.
static_assert(kPrefixSize > sizeof "https://" + sizeof kAirHost + kMaxServiceHost + sizeof kAirPath);

// The prefix and "?latitude=...&longitude=...".
bool AppendCoordinates(char *url, uint32_t size, const char *prefix, const char *latitude, const char *longitude) {
    // The && chain stops at the first piece that does not fit. Only the values go through
    // AppendQueryValue; the fixed keys are appended as they stand.
    return AppendAddressText(url, size, prefix) && AppendAddressText(url, size, "?latitude=") &&
           AppendQueryValue(url, size, latitude) && AppendAddressText(url, size, "&longitude=") &&
           AppendQueryValue(url, size, longitude);
}

} // namespace

// Each of the three buffers must have kPrefixSize bytes, as no size is passed in.
void MakeAddressPrefixes(char *forecastPrefix, char *placePrefix, char *airPrefix, const char *override) {
    MakePlacePrefix(placePrefix, kPrefixSize, override);
    if (IsServiceHost(override)) {
        TextFormat(forecastPrefix, kPrefixSize, "http://%s%s", override, kForecastPath);
        TextFormat(airPrefix, kPrefixSize, "http://%s%s", override, kAirPath);
    } else {
        TextFormat(forecastPrefix, kPrefixSize, "https://%s%s", kForecastHost, kForecastPath);
        TextFormat(airPrefix, kPrefixSize, "https://%s%s", kAirHost, kAirPath);
    }
}

void MakeAddressPrefixesFromEnvironment(char *forecastPrefix, char *placePrefix, char *airPrefix) {
    MakeAddressPrefixes(forecastPrefix, placePrefix, airPrefix, ServiceHost(kHostOverrideVariable, nullptr));
}

uint32_t ComposeForecastAddress(char *url, uint32_t size, const char *prefix, const char *latitude,
                                const char *longitude, const ForecastQuery &query) {
    if (size == 0)
        return 0;
    // The pieces are appended to what url holds, so it has to start as an empty text.
    url[0] = '\0';
    char daysText[12];
    char hoursText[12];
    TextFormat(daysText, sizeof daysText, "%u", query.days);
    // For 24 steps this asks for 25, because the first is the current hour, which ReadHourlySteps
    // drops. With 0 hours the whole hourly part is left out below, so the 1 is not sent.
    TextFormat(hoursText, sizeof hoursText, "%u", query.hours + 1);
    bool fits = AppendCoordinates(url, size, prefix, latitude, longitude) && AppendAddressText(url, size, kCurrentQuery) &&
                (query.hours == 0 || (AppendAddressText(url, size, kHourlyQuery) && AppendAddressText(url, size, hoursText))) &&
                AppendAddressText(url, size, kDailyQuery) && AppendAddressText(url, size, daysText) &&
                AppendAddressText(url, size, "&wind_speed_unit=") && AppendQueryValue(url, size, query.windUnit);
    return fits ? 1 : 0;
}

uint32_t ComposeAirAddress(char *url, uint32_t size, const char *prefix, const char *latitude,
                           const char *longitude, bool us) {
    if (size == 0)
        return 0;
    url[0] = '\0';
    bool fits = AppendCoordinates(url, size, prefix, latitude, longitude) &&
                AppendAddressText(url, size, us ? "&current=us_aqi" : "&current=european_aqi") &&
                AppendAddressText(url, size, kAirQuery);
    return fits ? 1 : 0;
}

} // namespace meteocast
