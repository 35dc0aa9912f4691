// GetResult: the error text alone, or the current weather and then the
// days, each day after a field "-"; temperatures in the scale that the
// display asks for.
#include "meteo_plugin.h"

#include "display_suffix.h"
#include "ecshttp.h"
#include "meteocast_state.h"
#include "temperature_text.h"
#include "text.h"

namespace meteocast {

namespace {

constexpr std::size_t kTemperatureTextSize = 32;

// Adds the fields of one instance's records and counts them.
class Output {
  public:
    Output(uint32_t list, const DisplayPrefs *prefs) : list_(list), prefs_(prefs) { ReadDisplaySuffix(prefs, suffix_); }

    void add(const char *key, const char *value) {
        HTTPClntReqFldSet(list_, key, value, FIELD_SET_APPEND);
        ++added_;
    }
    // A text field only when it has a value.
    void addText(const char *key, const char *value) {
        if (value[0] != '\0')
            add(key, value);
    }
    void addDegrees(const char *key, int32_t celsius) {
        if (celsius == NO_TEMPERATURE)
            return;
        char text[kTemperatureTextSize];
        TextFormat(text, sizeof text, "%d%s", Shown(celsius), suffix_);
        add(key, text);
    }
    void addRange(const char *key, int32_t low, int32_t high) {
        char text[kTemperatureTextSize];
        int32_t shownLow = Shown(low); // low first, then high
        int32_t shownHigh = Shown(high);
        FormatTemperatureRange(text, sizeof text, shownLow, shownHigh, suffix_);
        add(key, text);
    }
    uint32_t added() const { return added_; }

  private:
    int32_t Shown(int32_t celsius) const {
        return celsius == NO_TEMPERATURE ? NO_TEMPERATURE : DisplayDegrees(gModule.host, prefs_, celsius);
    }

    uint32_t list_;
    const DisplayPrefs *prefs_;
    char suffix_[kDisplaySuffixSize];
    uint32_t added_ = 0;
};

} // namespace

uint32_t GetResult(void *block, const DisplayPrefs *prefs, uint32_t output) {
    const MeteocastInstance &instance = *static_cast<const MeteocastInstance *>(block);
    if (instance.errorFlag != 0) {
        // The cycle stored the text terminated within the area.
        HTTPClntReqFldSet(output, "ERROR", instance.area.errorText, FIELD_SET_REPLACE);
        return 0;
    }
    if (instance.recordCount == 0)
        return 0;
    Output fields(output, prefs);
    const CurrentRecord &now = instance.area.records.current;
    fields.addDegrees("Temperature", now.temperature);
    fields.addDegrees("Feels Like", now.feelsLike);
    fields.addText("Conditions", now.conditions);
    fields.addText("Wind", now.wind);
    fields.addText("Humidity", now.humidity);
    fields.addText("Pressure", now.pressure);
    uint32_t days = instance.recordCount - 1 < kMaxDays ? instance.recordCount - 1 : kMaxDays;
    for (uint32_t i = 0; i < days; ++i) {
        const DayRecord &day = instance.area.records.days[i];
        if (fields.added() > 0)
            fields.add("-", "-");
        fields.add("Time", day.date);
        fields.addRange("Temperature", day.low, day.high);
        fields.add("Conditions", day.conditions);
        fields.add("Precipitation", day.precipitation);
    }
    return 0;
}

} // namespace meteocast
