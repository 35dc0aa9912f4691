// GetResult: the report's fields, then the three temperatures in the unit
// that the display asks for.
#include <cstddef>

#include "display_suffix.h"
#include "ecshttp.h"
#include "station.h"
#include "text.h"

namespace obsfeed {

namespace {

constexpr std::size_t kTemperatureTextSize = 16; // "%d%s", at most 15 characters

} // namespace

// Expects value already in the unit that suffix names; nothing is converted here.
void AddTemperatureField(uint32_t list, const char *key, const char *suffix, int32_t value) {
    if (value == NO_TEMPERATURE)
        return;
    char text[kTemperatureTextSize];
    if (TextFormat(text, sizeof text, "%d%s", value, suffix) > 0)
        HTTPClntReqFldSet(list, key, text, FIELD_SET_REPLACE);
}

uint32_t GetResult(ObsInstance *station, const DisplayPrefs *prefs, uint32_t output) {
    // The copy comes first so that the temperatures replace copied fields of the same key. A pair
    // line the reader could not parse was kept in the list as text, and with its integers at
    // NO_TEMPERATURE that text stays.
    if (HTTPClntReqFldCopy(output, station->results, 0) != 0)
        return 1;

    char suffix[kDisplaySuffixSize];
    ReadDisplaySuffix(prefs, suffix);
    // The report gives both units, so this picks one: "28 F (-2 C)" shows -2 with the flag set and
    // 28 without.
    bool celsius = (prefs->flags & DISPLAY_CELSIUS) != 0;
    AddTemperatureField(output, "Windchill", suffix, celsius ? station->windchillC : station->windchillF);
    AddTemperatureField(output, "Dew Point", suffix, celsius ? station->dewPointC : station->dewPointF);
    AddTemperatureField(output, "Temperature", suffix,
                        celsius ? station->temperatureC : station->temperatureF);
    return 0;
}

} // namespace obsfeed
