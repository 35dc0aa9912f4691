/*
 * Builds the request addresses in two stages. The part that is the same for every instance
 * (scheme, host and path) is written once into the module state, and ComposeAlertAddress then
 * appends an instance's country or point to it for each download. The prefixes must therefore
 * exist before the first address is composed.
 */
#include "request_address.h"

#include <charconv>
#include <cstring>

#include "place_lookup.h"
#include "query_value.h"
#include "service_host.h"
#include "text.h"

namespace alertfeed {

namespace {

constexpr char kNwsPath[] = "/alerts/active";
constexpr char kMeteoAlarmPath[] = "/api/v1/warnings/feeds-";
constexpr int kNwsDecimals = 4; // the service redirects a point given more finely

// The coordinate text with at most four decimals.
bool NwsCoordinate(const char *text, double limit, char (&out)[kCoordinateSize]) {
    double value = 0;
    auto [stop, error] = std::from_chars(text, text + std::strlen(text), value);
    // The number must take up the whole text: "47.5x" stops at the x and is refused, and an empty
    // text is an error of from_chars.
    return error == std::errc() && *stop == '\0' && FormatCoordinate(value, limit, out, kNwsDecimals);
}

} // namespace

void MakeAddressPrefixes(ModuleState &state, const char *override) {
    MakePlacePrefix(state.placePrefix, sizeof state.placePrefix, override);
    bool local = IsServiceHost(override);
    const char *scheme = local ? "http" : "https";
    TextFormat(state.nwsPrefix, sizeof state.nwsPrefix, "%s://%s%s", scheme, local ? override : kNwsHost, kNwsPath);
    TextFormat(state.meteoAlarmPrefix, sizeof state.meteoAlarmPrefix, "%s://%s%s", scheme,
               local ? override : kMeteoAlarmHost, kMeteoAlarmPath);
}

void MakeAddressPrefixesFromEnvironment(ModuleState &state) {
    MakeAddressPrefixes(state, ServiceHost(kHostOverrideVariable, nullptr));
}

uint32_t ComposeAlertAddress(char *url, uint32_t size, const ModuleState &state, const AlertfeedInstance &instance) {
    if (size == 0)
        return 0;
    url[0] = '\0';
    if (instance.source == Source::MeteoAlarm) {
        bool fits = AppendAddressText(url, size, state.meteoAlarmPrefix) && AppendQueryValue(url, size, instance.country);
        return fits ? 1 : 0;
    }
    char latitude[kCoordinateSize];
    char longitude[kCoordinateSize];
    // A place not yet looked up has an empty latitude and ends here with 0 and an empty url.
    // Otherwise the result ends like "?point=40.7128,-74.006".
    if (!NwsCoordinate(instance.latitude, 90.0, latitude) || !NwsCoordinate(instance.longitude, 180.0, longitude))
        return 0;
    bool fits = AppendAddressText(url, size, state.nwsPrefix) && AppendAddressText(url, size, "?point=") &&
                AppendAddressText(url, size, latitude) && AppendAddressText(url, size, ",") && AppendAddressText(url, size, longitude);
    return fits ? 1 : 0;
}

} // namespace alertfeed
