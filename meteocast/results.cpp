// GetResult: the error text alone, or the place, the weather now (with
// the air when asked for), the hourly steps and the days, each step and
// day after a field "-"; temperatures in the scale that the display asks
// for, converted from the service's own values, speeds and pressures in
// the units chosen.
#include "meteo_plugin.h"

#include <cmath>

#include "display_suffix.h"
#include "ecshttp.h"
#include "host_translation.h"
#include "measure_units.h"
#include "meteocast_state.h"
#include "moon_phase.h"
#include "reply_reader.h"
#include "temperature_text.h"
#include "text.h"
#include "weather_words.h"
#include "wind_direction.h"

namespace meteocast {

namespace {

constexpr std::size_t kValueSize = 160; // one field's text
constexpr double kMetresPerKilometre = 1000.0;

void Translate(const char *english, char *out, uint32_t size) {
    TranslateInto(gModule.host, english, out, size);
}

// The reply readers store NaN for a missing value, so this test must come before lround, which has
// no defined result for NaN.
bool Given(double value) { return !std::isnan(value); }

// FromDisplay has no case of its own and would come out as metres per second; the Output
// constructor therefore settles it before calling this.
SpeedUnit SpeedUnitOf(WindUnit unit) {
    switch (unit) {
    case WindUnit::KilometresPerHour:
        return SpeedUnit::KilometresPerHour;
    case WindUnit::MilesPerHour:
        return SpeedUnit::MilesPerHour;
    case WindUnit::Knots:
        return SpeedUnit::Knots;
    default:
        return SpeedUnit::MetresPerSecond;
    }
}

// The European bands end at 20, 40, 60, 80 and 100; the US ones at 50,
// 100, 150, 200 and 300.
const char *AirBand(AirIndex index, double value) {
    static const char *const kEuropean[] = {"good", "fair", "moderate", "poor", "very poor", "extremely poor"};
    static const double kEuropeanEnds[] = {20, 40, 60, 80, 100};
    static const char *const kUs[] = {"good", "moderate", "unhealthy for sensitive groups", "unhealthy",
                                      "very unhealthy", "hazardous"};
    static const double kUsEnds[] = {50, 100, 150, 200, 300};
    bool us = index == AirIndex::Us;
    const double *ends = us ? kUsEnds : kEuropeanEnds;
    int band = 0;
    // An end belongs to the band below it: a European 20 is still "good" and 20.5 is "fair". A US
    // 120 passes 50 and 100 but not 150, which gives band 2. The limit of 5 keeps the loop within
    // the five ends; whatever lies above the last one takes the sixth name.
    while (band < 5 && value > ends[band])
        ++band;
    return us ? kUs[band] : kEuropean[band];
}

// Adds the fields of one instance's records and counts them.
class Output {
  public:
    // Keeps the pointer and the reference it is given, so prefs and the instance must outlive the
    // object. The units are settled once here, so that the current weather and the hourly steps
    // show the same ones.
    Output(uint32_t list, const DisplayPrefs *prefs, const MeteocastInstance &instance)
        : list_(list), prefs_(prefs), instance_(instance) {
        ReadDisplaySuffix(prefs, suffix_);
        // Without prefs the display counts as Celsius. The scale also picks the units left open:
        // Celsius gives m/s and hectopascals, otherwise miles per hour and inches of mercury.
        bool celsius = prefs == nullptr || (prefs->flags & DISPLAY_CELSIUS) != 0;
        speedShown_ = instance.wind != WindUnit::FromDisplay ? SpeedUnitOf(instance.wind)
                      : celsius                              ? SpeedUnit::MetresPerSecond
                                                             : SpeedUnit::MilesPerHour;
        switch (instance.pressure) {
        case PressureUnit::Hectopascal:
            pressureShown_ = PressureScale::Hectopascal;
            break;
        case PressureUnit::MillimetresOfMercury:
            pressureShown_ = PressureScale::MillimetresOfMercury;
            break;
        case PressureUnit::InchesOfMercury:
            pressureShown_ = PressureScale::InchesOfMercury;
            break;
        default:
            pressureShown_ = celsius ? PressureScale::Hectopascal : PressureScale::InchesOfMercury;
        }
    }

    void add(const char *key, const char *value) {
        // Appending matters because "Time", "Temperature" and other keys come back for each step
        // and day; replacing would leave only the last one.
        HTTPClntReqFldSet(list_, key, value, FIELD_SET_APPEND);
        ++added_;
    }
    // A text field only when it has a value.
    void addText(const char *key, const char *value) {
        if (value[0] != '\0')
            add(key, value);
    }
    // always: an empty value in place of none, so every step has the field.
    void addDegrees(const char *key, double celsius, bool always = false) {
        // The text stays empty when there is no temperature to show, and always then decides
        // between an empty field and none.
        int32_t shown = DisplayDegreesOf(prefs_, celsius);
        char text[kValueSize] = "";
        if (shown != NO_TEMPERATURE)
            TextFormat(text, sizeof text, "%d%s", shown, suffix_);
        if (always)
            add(key, text);
        else
            addText(key, text);
    }
    void addRange(const char *key, double low, double high) {
        char text[kValueSize];
        // The field is added without a test, so each day has a "Temperature" whatever
        // FormatTemperatureRange makes of a missing end.
        FormatTemperatureRange(text, sizeof text, DisplayDegreesOf(prefs_, low), DisplayDegreesOf(prefs_, high),
                               suffix_);
        add(key, text);
    }
    void addConditions(const char *key, int32_t code, bool always) {
        char text[kWordSize] = "";
        // A code without words leaves the text empty, and always decides as in addDegrees.
        if (const char *words = WeatherCodeWords(code))
            Translate(words, text, sizeof text);
        if (always)
            add(key, text);
        else
            addText(key, text);
    }
    // "north-west, 4 m/sec"; without a bearing the speed alone.
    void wind(double speed, double bearing, char (&out)[kValueSize]) const {
        // Cleared first, as callers reuse one buffer and a missing speed must not show the text of
        // the step before. The text is handed back instead of added because addWind drops an empty
        // one while the hourly steps keep it.
        out[0] = '\0';
        if (!Given(speed))
            return;
        char unit[kWordSize];
        Translate(SpeedUnitWord(speedShown_), unit, sizeof unit);
        // Converts from the unit the reply was found to use, not from the one chosen for display.
        // Rounding comes last, so it happens once: 20 km/h in m/s is 5.56 and shows as 6.
        long whole = std::lround(ConvertSpeed(speed, SpeedUnitOf(instance_.windAsked), speedShown_));
        if (Given(bearing)) {
            char direction[kWordSize];
            Translate(kWindDirectionWords[WindDirectionOfDegrees(bearing)], direction, sizeof direction);
            TextFormat(out, sizeof out, "%s, %ld %s", direction, whole, unit);
        } else {
            TextFormat(out, sizeof out, "%ld %s", whole, unit);
        }
    }
    void addWind(const char *key, double speed, double bearing) {
        char text[kValueSize];
        wind(speed, bearing, text);
        addText(key, text);
    }
    void addPressure(double hpa) {
        if (!Given(hpa))
            return;
        char unit[kWordSize];
        char text[kValueSize];
        Translate(PressureScaleWord(pressureShown_), unit, sizeof unit);
        // The precision is an argument, so the number of decimals follows the pressure unit.
        TextFormat(text, sizeof text, "%.*f %s", PressureDecimals(pressureShown_),
                   ConvertPressure(hpa, pressureShown_), unit);
        add("Pressure", text);
    }
    // "40%, 0.3 mm", either part alone, or nothing.
    void precipitation(double chance, double millimetres, char (&out)[kValueSize]) const {
        // Either value may be NaN: the current weather passes no chance and the days pass no
        // amount, while the hourly steps can have both. With neither, the text stays "".
        out[0] = '\0';
        char unit[kWordSize];
        Translate("mm", unit, sizeof unit);
        if (Given(chance) && Given(millimetres))
            TextFormat(out, sizeof out, "%ld%%, %.1f %s", std::lround(chance), millimetres, unit);
        else if (Given(chance))
            TextFormat(out, sizeof out, "%ld%%", std::lround(chance));
        else if (Given(millimetres))
            TextFormat(out, sizeof out, "%.1f %s", millimetres, unit);
    }
    void addPercent(const char *key, double percent) {
        if (!Given(percent))
            return;
        char text[kValueSize];
        TextFormat(text, sizeof text, "%ld%%", std::lround(percent));
        add(key, text);
    }
    // A whole number and a unit word ("" for none).
    void addWhole(const char *key, double value, const char *unitWord) {
        if (!Given(value))
            return;
        char text[kValueSize];
        char unit[kWordSize] = "";
        if (unitWord[0] != '\0')
            Translate(unitWord, unit, sizeof unit);
        // Without a unit the shorter format is used, and the extra argument is ignored as in
        // printf. A unit whose translation comes out empty also leaves the number alone, with no
        // trailing space.
        TextFormat(text, sizeof text, unit[0] != '\0' ? "%ld %s" : "%ld", std::lround(value), unit);
        add(key, text);
    }
    // "800 m", "2.5 km", "24 km".
    void addVisibility(double metres) {
        if (!Given(metres))
            return;
        char unit[kWordSize];
        char text[kValueSize];
        if (metres < kMetresPerKilometre) {
            Translate("m", unit, sizeof unit);
            TextFormat(text, sizeof text, "%ld %s", std::lround(metres), unit);
        } else {
            Translate("km", unit, sizeof unit);
            double km = metres / kMetresPerKilometre;
            // Below 10 km one decimal is kept, from there on none: 24140 m is 24.14 km and shows
            // as "24 km".
            TextFormat(text, sizeof text, "%.*f %s", km < 10 ? 1 : 0, km, unit);
        }
        add("Visibility", text);
    }
    // "7 h 1 min".
    void addDaylight(double seconds) {
        if (!Given(seconds))
            return;
        // Rounded to whole minutes before the split into hours, so the minutes stay below 60:
        // 25199 s is 419.98 minutes, rounded to 420, and gives 7 h 0 min, not 6 h 60 min.
        long minutes = std::lround(seconds / 60.0);
        char hour[kWordSize];
        char minute[kWordSize];
        char text[kValueSize];
        Translate("h", hour, sizeof hour);
        Translate("min", minute, sizeof minute);
        TextFormat(text, sizeof text, "%ld %s %ld %s", minutes / 60, hour, minutes % 60, minute);
        add("Daylight", text);
    }
    void addMoon(int32_t phase) {
        // Guards the index into kMoonPhaseNames; ReadDay stores -1 for a day whose date could not
        // be read.
        if (phase < 0 || phase >= kMoonPhaseCount)
            return;
        char text[kWordSize];
        Translate(kMoonPhaseNames[phase], text, sizeof text);
        add("Moon", text);
    }
    void addAir(const AirRecord &air, AirIndex index) {
        // A missing index leaves out only this field; the concentrations and pollens below are
        // still added.
        if (Given(air.index)) {
            char band[kWordSize];
            char text[kValueSize];
            Translate(AirBand(index, air.index), band, sizeof band);
            TextFormat(text, sizeof text, "%ld (%s)", std::lround(air.index), band);
            add("Air Quality", text);
        }
        addWhole("PM2.5", air.pm25, "µg/m³");
        addWhole("PM10", air.pm10, "µg/m³");
        addWhole("Ozone", air.ozone, "µg/m³");
        char text[kValueSize] = "";
        for (uint32_t i = 0; i < kPollenKinds; ++i) {
            // Rounded before the test, so 0.4 grains count as 0 and the pollen is left out. A
            // missing value is treated as 0 too.
            long grains = Given(air.pollen[i]) ? std::lround(air.pollen[i]) : 0;
            if (grains <= 0)
                continue;
            char name[kWordSize];
            char part[kValueSize];
            Translate(kPollenNames[i], name, sizeof name);
            // The comma goes before a part only when the text already holds one, so skipped
            // pollens leave no stray separator: "birch 12, grass 5".
            TextFormat(part, sizeof part, "%s%s %ld", text[0] != '\0' ? ", " : "", name, grains);
            TextAppendUtf8(text, sizeof text, part);
        }
        addText("Pollen", text);
    }
    uint32_t added() const { return added_; }

  private:
    uint32_t list_;
    const DisplayPrefs *prefs_;
    // A reference, not a copy; wind() reads windAsked through it on each call.
    const MeteocastInstance &instance_;
    char suffix_[kDisplaySuffixSize];
    SpeedUnit speedShown_;
    PressureScale pressureShown_;
    // Counts the fields added through this object; GetResult uses it to tell whether a separator
    // is needed.
    uint32_t added_ = 0;
};

} // namespace

// block must point to a MeteocastInstance. The return value is 0 on every path; a failure is told
// only by the "ERROR" field.
uint32_t GetResult(void *block, const DisplayPrefs *prefs, uint32_t output) {
    const MeteocastInstance &instance = *static_cast<const MeteocastInstance *>(block);
    // Tested before anything else, because the area is read as an error text when the flag is set
    // and as records otherwise.
    if (instance.errorFlag != 0) {
        // The cycle stored the text terminated within the area.
        HTTPClntReqFldSet(output, "ERROR", instance.area.errorText, FIELD_SET_REPLACE);
        return 0;
    }
    if (instance.airErrorFlag != 0) { // a failure like any other, retried with the forecast
        char what[kWordSize];
        char text[kAirAreaSize + kWordSize];
        // The words in front tell this failure from one of the forecast. It replaces the whole
        // result, so the weather is not shown even when its records are there.
        Translate("air quality", what, sizeof what);
        TextFormat(text, sizeof text, "%s: %s", what, instance.airArea.errorText);
        HTTPClntReqFldSet(output, "ERROR", text, FIELD_SET_REPLACE);
        return 0;
    }
    // With no record nothing is added. The return also protects the recordCount - 1 further down,
    // which would wrap round to a huge unsigned number.
    if (instance.recordCount == 0)
        return 0;
    Output fields(output, prefs, instance);
    const CurrentRecord &now = instance.area.records.current;
    fields.addText("Place", instance.placeShown);
    fields.addDegrees("Temperature", now.temperature);
    fields.addDegrees("Feels Like", now.feelsLike);
    fields.addConditions("Conditions", now.weatherCode, false);
    fields.addWind("Wind", now.windSpeed, now.windBearing);
    // Gusts have no bearing of their own, and NaN makes wind() write the speed alone.
    fields.addWind("Gusts", now.gusts, std::nan(""));
    fields.addPercent("Humidity", now.humidity);
    fields.addPressure(now.pressure);
    char text[kValueSize];
    fields.precipitation(std::nan(""), now.precipitation, text);
    fields.addText("Precipitation", text);
    fields.addWhole("UV Index", now.uvIndex, "");
    fields.addVisibility(now.visibility);
    fields.addPercent("Cloud Cover", now.cloudCover);
    // Both tests are needed: the air may not be asked for, or its reply may have held no "current"
    // object and left airCount at 0.
    if (instance.air != AirIndex::None && instance.airCount != 0)
        fields.addAir(instance.airArea.record, instance.air);

    uint32_t hours = instance.hourCount < kMaxHours ? instance.hourCount : kMaxHours;
    for (uint32_t i = 0; i < hours; ++i) {
        const HourRecord &hour = instance.area.records.hours[i];
        // The separator goes in only after an earlier field, so the list does not open with "-"
        // when the current weather gave none.
        if (fields.added() > 0)
            fields.add("-", "-");
        // All five fields of a step are added even when empty, so each step has the same fields in
        // the same order.
        fields.add("Time", hour.time);
        fields.addDegrees("Temperature", hour.temperature, true);
        fields.addConditions("Conditions", hour.weatherCode, true);
        fields.precipitation(hour.precipitationChance, hour.precipitation, text);
        fields.add("Precipitation", text);
        fields.wind(hour.windSpeed, hour.windBearing, text);
        fields.add("Wind", text);
    }
    // The current weather is one of the records, so a recordCount of 4 means three days. The cut
    // to kMaxDays keeps the index within the array.
    uint32_t days = instance.recordCount - 1 < kMaxDays ? instance.recordCount - 1 : kMaxDays;
    for (uint32_t i = 0; i < days; ++i) {
        const DayRecord &day = instance.area.records.days[i];
        if (fields.added() > 0)
            fields.add("-", "-");
        fields.add("Time", day.date);
        fields.addRange("Temperature", day.low, day.high);
        fields.addConditions("Conditions", day.weatherCode, true);
        char chance[kValueSize];
        fields.precipitation(day.precipitationChance, std::nan(""), chance);
        fields.add("Precipitation", chance);
        // Unlike the fields above, those from here on are left out when the day has no value, so
        // days can differ in length and only the "-" marks where the next begins.
        fields.addText("Sunrise", day.sunrise);
        fields.addText("Sunset", day.sunset);
        fields.addDaylight(day.daylight);
        fields.addMoon(day.moonPhase);
    }
    return 0;
}

} // namespace meteocast
