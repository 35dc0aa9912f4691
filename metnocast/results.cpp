// GetResult: the error text alone, or the weather now, then the hours and
// the days, each after a field "-"; temperatures in the display's scale.
#include "display_suffix.h"
#include "ecshttp.h"
#include "metno_instance.h"
#include "metnocast.h"
#include "temperature_text.h"
#include "text.h"

namespace metnocast {

namespace {

constexpr uint32_t kTemperatureTextSize = 32;

// Binds one result list to one display's preferences, with the suffix read once. Fields are
// appended because keys such as "Time", "Temperature" and "-" recur in the same list and every
// occurrence has to stay, in order.
class Output {
  public:
    Output(uint32_t list, const DisplayPrefs *prefs) : list_(list), prefs_(prefs) { ReadDisplaySuffix(prefs, suffix_); }

    void add(const char *key, const char *value) { HTTPClntReqFldSet(list_, key, value, FIELD_SET_APPEND); }
    // An empty reading gives no field at all instead of a blank one.
    void addText(const char *key, const char *value) {
        if (value[0] != '\0')
            add(key, value);
    }
    // The marker is tested before the conversion: treated as a real 1000 C it would come out as
    // 1832 F and no longer be recognised as missing.
    void addDegrees(const char *key, int32_t celsius) {
        if (celsius == NO_TEMPERATURE)
            return;
        char text[kTemperatureTextSize];
        TextFormat(text, sizeof text, "%d%s", Shown(celsius), suffix_);
        add(key, text);
    }
    // A missing end is passed on unconverted, so the formatter still sees NO_TEMPERATURE for it
    // while the other end is shown in the display's scale.
    void addRange(const char *key, int32_t low, int32_t high) {
        char text[kTemperatureTextSize];
        FormatTemperatureRange(text, sizeof text, low == NO_TEMPERATURE ? low : Shown(low),
                               high == NO_TEMPERATURE ? high : Shown(high), suffix_);
        add(key, text);
    }
    void separate() { add("-", "-"); }

  private:
    int32_t Shown(int32_t celsius) const { return DisplayDegrees(gModule.host, prefs_, celsius); }

    uint32_t list_;
    const DisplayPrefs *prefs_;
    char suffix_[kDisplaySuffixSize];
};

} // namespace

uint32_t GetResult(void *block, const DisplayPrefs *prefs, uint32_t output) {
    const MetnoInstance &instance = *static_cast<const MetnoInstance *>(block);
    // errorFlag decides whether area is read as error text or as records, so it has to be tested
    // before anything touches the records.
    if (instance.errorFlag != 0) {
        char text[kRecordAreaSize];
        TextCopyN(text, sizeof text, instance.area.errorText, kRecordAreaSize);
        return HTTPClntReqFldSet(output, "ERROR", text, FIELD_SET_APPEND) == 0 ? 0 : 1;
    }
    if (instance.recordCount == 0)
        return 0;
    Output out(output, prefs);
    const ForecastRecords &records = instance.area.records;
    const CurrentRecord &now = records.current;
    out.addDegrees("Temperature", now.temperature);
    out.addDegrees("Feels Like", now.feelsLike);
    out.addText("Conditions", now.conditions);
    out.addText("Wind", now.wind);
    out.addText("Humidity", now.humidity);
    out.addText("Pressure", now.pressure);
    out.addText("Cloud Cover", now.cloudCover);
    // The second bound keeps the index inside the array whatever the count says. With hourCount 0
    // the days follow the current weather directly.
    for (uint32_t i = 0; i < instance.hourCount && i < kMaxHours; ++i) {
        const HourRecord &hour = records.hours[i];
        out.separate();
        // Uses add, not addText, so that a "Time" field follows each separator even when its text
        // is empty.
        out.add("Time", hour.time);
        out.addDegrees("Temperature", hour.temperature);
        out.addText("Conditions", hour.conditions);
        out.addText("Precipitation", hour.precipitation);
        out.addText("Wind", hour.wind);
    }
    for (uint32_t i = 0; i < instance.dayCount && i < kMaxDays; ++i) {
        const DayRecord &day = records.days[i];
        out.separate();
        out.add("Time", day.date);
        out.addRange("Temperature", day.low, day.high);
        out.addText("Conditions", day.conditions);
        out.addText("Precipitation", day.precipitation);
    }
    return 0;
}

} // namespace metnocast
