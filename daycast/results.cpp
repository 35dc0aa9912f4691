// GetResult: the error text alone, or three fields for each day, the
// temperature pair in the scale that the display asks for.
#include "daily_plugin.h"

#include "daycast_state.h"
#include "display_suffix.h"
#include "ecshttp.h"
#include "temperature_text.h"

namespace daycast {

namespace {

constexpr std::size_t kTemperatureTextSize = 32;

void AddField(uint32_t output, const char *key, const char *value) {
    HTTPClntReqFldSet(output, key, value, FIELD_SET_APPEND);
}

} // namespace

uint32_t GetResult(void *block, const DisplayPrefs *prefs, uint32_t output) {
    const DaycastInstance &instance = *static_cast<const DaycastInstance *>(block);
    if (instance.errorFlag != 0) {
        // The cycle stored the text terminated within the area.
        HTTPClntReqFldSet(output, "ERROR", instance.area.errorText, FIELD_SET_REPLACE);
        return 0;
    }
    char suffix[kDisplaySuffixSize];
    ReadDisplaySuffix(prefs, suffix);
    bool celsius = prefs != nullptr && (prefs->flags & DISPLAY_CELSIUS) != 0;
    uint32_t count = instance.dayCount < kMaxDays ? instance.dayCount : kMaxDays;
    for (uint32_t i = 0; i < count; ++i) {
        const DayRecord &day = instance.area.days[i];
        if (i > 0)
            AddField(output, "-", "-");
        AddField(output, "Time", day.date);
        char temperatures[kTemperatureTextSize];
        if (celsius)
            FormatTemperatureRange(temperatures, sizeof temperatures, day.lowCelsius, day.highCelsius, suffix);
        else
            FormatTemperatureRange(temperatures, sizeof temperatures, day.lowFahrenheit, day.highFahrenheit, suffix);
        AddField(output, "Temperature", temperatures);
        AddField(output, "Falls", day.conditions);
    }
    return 0;
}

} // namespace daycast
