/*
 * Turns a downloaded forecast reply into display records, with temperatures left as numbers and
 * everything else as finished, translated text. ReadForecast first gathers the usable steps into a
 * list with strictly rising times, and the later stages depend on that order. The first step
 * becomes the current weather, the following ones fill the hours, and ReadDay then walks the whole
 * list again from the first step, one local date per call. A missing or out-of-range value empties
 * its own field or gives NO_TEMPERATURE, without dropping the record.
 */
#include "forecast_reader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "host_translation.h"
#include "json_reply.h"
#include "symbol_words.h"
#include "text.h"
#include "wind_direction.h"

namespace metnocast {

namespace {

constexpr double kDegreesLimit = 999.0; // never NO_TEMPERATURE
constexpr double kPercentLimit = 100.0;
constexpr double kWindSpeedLimit = 1000.0; // m/s
constexpr double kBearingLimit = 360.0;
constexpr double kPressureLimit = 2000.0; // hPa
constexpr double kAmountLimit = 10000.0;  // mm
constexpr double kMmHgPerHpa = 0.750062;
constexpr int kMidday = 12;
constexpr std::size_t kMaxSteps = 400; // the service gives some ninety

void Translate(const char *english, char *out, uint32_t size) {
    TranslateInto(gModule.host, english, out, size);
}

int32_t Degrees(const Json *value) {
    int32_t degrees = NO_TEMPERATURE;
    return WholeNumber(value, -kDegreesLimit, kDegreesLimit, &degrees) ? degrees : NO_TEMPERATURE;
}

void Percent(const Json *value, char (&out)[kPercentSize]) {
    int32_t percent = 0;
    out[0] = '\0';
    if (WholeNumber(value, 0, kPercentLimit, &percent))
        TextFormat(out, sizeof out, "%d%%", percent);
}

// The translated words of a summary's symbol; "" for none or an unknown one.
void Conditions(const Json *period, char (&out)[kWordSize]) {
    char symbol[kWordSize] = "";
    // The whole array is cleared, not just its first byte, because ReadDay copies all of it with
    // memcpy.
    std::memset(out, 0, sizeof out);
    if (!StringText(Member(Member(period, "summary"), "symbol_code"), symbol, sizeof symbol))
        return;
    if (const char *words = SymbolWords(symbol))
        Translate(words, out, sizeof out);
}

// "north-west, 4 m/sec", as meteocast words it.
void Wind(const Json *details, char (&out)[kWindSize]) {
    out[0] = '\0';
    int32_t metres = 0;
    // Without a speed there is no wind text at all, while a missing direction only shortens it to
    // "4 m/sec".
    if (!WholeNumber(Member(details, "wind_speed"), 0, kWindSpeedLimit, &metres))
        return;
    char unit[kWordSize];
    Translate("m/sec", unit, sizeof unit);
    double degrees = 0;
    if (NumberIn(Member(details, "wind_from_direction"), 0, kBearingLimit, &degrees)) {
        char direction[kWordSize];
        Translate(kWindDirectionWords[WindDirectionOfDegrees(degrees)], direction, sizeof direction);
        TextFormat(out, sizeof out, "%s, %d %s", direction, metres, unit);
    } else {
        TextFormat(out, sizeof out, "%d %s", metres, unit);
    }
}

void Pressure(const Json *value, char (&out)[kPressureSize]) {
    out[0] = '\0';
    double hpa = 0;
    if (!NumberIn(value, 0, kPressureLimit, &hpa))
        return;
    char hpaUnit[kWordSize], mmUnit[kWordSize];
    Translate("hPa", hpaUnit, sizeof hpaUnit);
    Translate("mm Hg", mmUnit, sizeof mmUnit);
    // Both figures come from the unrounded value: 1000.5 gives "1001 hPa, 750 mm Hg", where
    // converting the rounded 1001 would give 751.
    TextFormat(out, sizeof out, "%ld %s, %ld %s", std::lround(hpa), hpaUnit, std::lround(hpa * kMmHgPerHpa),
               mmUnit);
}

// The apparent temperature of the Australian Bureau of Meteorology (the
// one Open-Meteo gives as meteocast's Feels Like): from temperature,
// humidity and the wind at 10 m.
int32_t FeelsLike(const Json *details) {
    double t = 0, humidity = 0, wind = 0;
    if (!NumberIn(Member(details, "air_temperature"), -kDegreesLimit, kDegreesLimit, &t) ||
        !NumberIn(Member(details, "relative_humidity"), 0, kPercentLimit, &humidity) ||
        !NumberIn(Member(details, "wind_speed"), 0, kWindSpeedLimit, &wind))
        return NO_TEMPERATURE;
    // Vapour pressure in hPa. At 20 degrees, 50 % humidity and 2 m/s it is about 11.7, so the next
    // line gives 20 + 3.85 - 1.4 - 4 = 18.45, shown as 18.
    double vapour = humidity / 100.0 * 6.105 * std::exp(17.27 * t / (237.7 + t));
    double apparent = t + 0.33 * vapour - 0.70 * wind - 4.00;
    // The accepted range of t includes -237.7, where the divisor above is zero, and just below it
    // exp can overflow. This test must come before lround, whose result is unspecified for such
    // values.
    if (!std::isfinite(apparent) || std::fabs(apparent) > kDegreesLimit)
        return NO_TEMPERATURE;
    return static_cast<int32_t>(std::lround(apparent));
}

void Amount(double millimetres, char (&out)[kAmountSize]) {
    char unit[kWordSize];
    Translate("mm", unit, sizeof unit);
    TextFormat(out, sizeof out, "%.1f %s", millimetres, unit);
}

// One step of the timeseries, its time read.
struct Step {
    const Json *entry;
    std::time_t time; // UTC
    std::tm local;    // this machine's local time
};

// "2026-12-25T12:00:00Z", the service's one form.
bool ReadStepTime(const Json *entry, Step *step) {
    char text[32] = "";
    // sscanf stops after the seconds and ignores what follows, so the length and the Z are checked
    // here to refuse fractions and other offsets.
    if (!StringText(Member(entry, "time"), text, sizeof text) || std::strlen(text) != 20 || text[19] != 'Z')
        return false;
    std::tm utc{};
    int parsed = std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &utc.tm_hour,
                             &utc.tm_min, &utc.tm_sec);
    if (parsed != 6 || utc.tm_mon < 1 || utc.tm_mon > 12 || utc.tm_mday < 1 || utc.tm_mday > 31 ||
        utc.tm_hour > 23 || utc.tm_min > 59 || utc.tm_sec > 60 || utc.tm_year < 1970 || utc.tm_year > 9999)
        return false;
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    // timegm takes the fields as UTC, where mktime would apply the local zone. localtime_r then
    // supplies the local date by which ReadDay groups the steps.
    step->time = timegm(&utc);
    step->entry = entry;
    return step->time != static_cast<std::time_t>(-1) && localtime_r(&step->time, &step->local) != nullptr;
}

const Json *Details(const Step &step) {
    return Member(Member(Member(step.entry, "data"), "instant"), "details");
}

const Json *Period(const Step &step, const char *name) {
    return Member(Member(step.entry, "data"), name);
}

bool SameDay(const std::tm &a, const std::tm &b) {
    return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday;
}

// "2026-12-25 14:00" or "2026-12-25", the date then in the country's order.
void LocalText(const std::tm &local, bool withHour, const CountryDate &date, char (&out)[kForecastDateSize]) {
    std::memset(out, 0, sizeof out);
    // When the text does not fit, strftime returns 0 and leaves the array's contents undefined,
    // hence the reset.
    if (std::strftime(out, sizeof out, withHour ? "%Y-%m-%d %H:%M" : "%Y-%m-%d", &local) == 0)
        out[0] = '\0';
    RewriteForecastDate(out, date);
}

void ReadCurrent(const Step &step, CurrentRecord &record) {
    const Json *details = Details(step);
    record.temperature = Degrees(Member(details, "air_temperature"));
    record.feelsLike = FeelsLike(details);
    const Json *hour = Period(step, "next_1_hours");
    // A step without an hourly period takes its words from the six-hour one. ReadHour has no such
    // fallback and leaves conditions and amount empty.
    Conditions(hour != nullptr ? hour : Period(step, "next_6_hours"), record.conditions);
    Wind(details, record.wind);
    Percent(Member(details, "relative_humidity"), record.humidity);
    Pressure(Member(details, "air_pressure_at_sea_level"), record.pressure);
    Percent(Member(details, "cloud_area_fraction"), record.cloudCover);
}

void ReadHour(const Step &step, const CountryDate &date, HourRecord &record) {
    const Json *details = Details(step);
    const Json *hour = Period(step, "next_1_hours");
    LocalText(step.local, true, date, record.time);
    record.temperature = Degrees(Member(details, "air_temperature"));
    Conditions(hour, record.conditions);
    record.precipitation[0] = '\0';
    double amount = 0;
    if (NumberIn(Member(Member(hour, "details"), "precipitation_amount"), 0, kAmountLimit, &amount))
        Amount(amount, record.precipitation);
    Wind(details, record.wind);
}

// A day of the steps from first on that share its local date: the lowest
// and highest temperature, the weather of the step nearest midday, and
// the amounts of the periods that start on it, each hour counted once
// (an hour's amount while the steps are an hour apart, then six hours').
std::size_t ReadDay(const Step *steps, std::size_t count, std::size_t first, const CountryDate &date,
                    DayRecord &record) {
    LocalText(steps[first].local, false, date, record.date);
    record.low = record.high = NO_TEMPERATURE;
    // Larger than any distance from midday, which is at most 12, so the first step with words is
    // taken whatever its hour.
    int nearest = 99;
    std::time_t coveredUntil = 0;
    double total = 0;
    bool anyAmount = false;
    std::memset(record.conditions, 0, sizeof record.conditions);
    std::size_t i = first;
    for (; i < count && SameDay(steps[i].local, steps[first].local); ++i) {
        const Step &step = steps[i];
        int32_t degrees = Degrees(Member(Details(step), "air_temperature"));
        if (degrees != NO_TEMPERATURE) {
            // NO_TEMPERATURE marks "none yet" and must be tested before comparing, or the marker
            // itself could stay as the lowest or highest value.
            record.low = record.low == NO_TEMPERATURE || degrees < record.low ? degrees : record.low;
            record.high = record.high == NO_TEMPERATURE || degrees > record.high ? degrees : record.high;
        }
        const Json *six = Period(step, "next_6_hours");
        const Json *one = Period(step, "next_1_hours");
        int distance = std::abs(step.local.tm_hour - kMidday);
        if (distance < nearest && (six != nullptr || one != nullptr)) {
            char words[kWordSize];
            Conditions(six != nullptr ? six : one, words);
            // Only a step with words lowers nearest, so an unknown symbol at 12:00 still lets
            // 13:00 supply them. On a tie the earlier step stays: 11:00 wins over 13:00.
            if (words[0] != '\0') {
                std::memcpy(record.conditions, words, sizeof words);
                nearest = distance;
            }
        }
        // Skips a step inside a period already added. With steps at 12:00, 14:00 and 18:00, the
        // six hours from 12:00 cover 14:00, and 18:00 counts again because the end is exclusive.
        if (step.time < coveredUntil)
            continue;
        // The next step may belong to the following day: 23:00 followed by 00:00 is still hourly
        // and adds one hour's amount. The last step of the list has no successor and uses its
        // six-hour period.
        bool hourly = i + 1 < count && steps[i + 1].time - step.time == 3600;
        double amount = 0;
        const Json *period = hourly ? one : six;
        if (NumberIn(Member(Member(period, "details"), "precipitation_amount"), 0, kAmountLimit, &amount)) {
            total += amount;
            anyAmount = true;
            coveredUntil = step.time + (hourly ? 3600 : 6 * 3600);
        }
    }
    record.precipitation[0] = '\0';
    if (anyAmount)
        Amount(total, record.precipitation);
    return i;
}

} // namespace

void ReadForecast(MetnoInstance &instance, const char *fileName, const CountryDate &date) {
    // Zeroed before anything can fail, and recordCount is set only at the end, so an early return
    // or an exception leaves no records announced.
    instance.recordCount = instance.hourCount = instance.dayCount = 0;
    Json reply = LoadJsonReply(fileName);
    const Json *series = Member(Member(&reply, "properties"), "timeseries");
    if (series == nullptr || !series->is_array() || series->empty())
        return;
    // The steps hold pointers into reply, which therefore has to outlive them.
    std::vector<Step> steps(series->size() < kMaxSteps ? series->size() : kMaxSteps);
    std::size_t count = 0;
    for (std::size_t i = 0; const Json *entry = Element(series, i); ++i) {
        // A refused entry leaves count alone, so the next one overwrites its slot. Equal times are
        // refused as well, and each time is compared with the last step kept, not with the
        // previous entry.
        if (count < steps.size() && ReadStepTime(entry, &steps[count]) &&
            (count == 0 || steps[count].time > steps[count - 1].time))
            ++count; // steps out of order or without a time are skipped
    }
    if (count == 0)
        return;
    ForecastRecords &records = instance.area.records;
    ReadCurrent(steps[0], records.current);
    // Capped again here because the counts index fixed arrays in the record area.
    uint32_t hours = instance.hours < kMaxHours ? instance.hours : kMaxHours;
    for (std::size_t i = 1; i < count && instance.hourCount < hours; ++i)
        ReadHour(steps[i], date, records.hours[instance.hourCount++]);
    uint32_t days = instance.days < kMaxDays ? instance.days : kMaxDays;
    // ReadDay returns the index after its last step. The step at first always matches its own
    // date, so each pass advances and the loop ends.
    for (std::size_t first = 0; first < count && instance.dayCount < days;)
        first = ReadDay(steps.data(), count, first, date, records.days[instance.dayCount++]);
    // With 48 hours and 7 days filled this gives 1 + 48 + 7 = 56.
    instance.recordCount = 1 + instance.hourCount + instance.dayCount;
}

} // namespace metnocast
