/*
 * Turns the JSON replies for the forecast and the air quality into the fixed-size records that
 * GetResult prints, and takes the reason out of a refusal. The two record readers clear their
 * counts first, load the file, fill the records and then set the counts, so a reply without usable
 * objects leaves nothing to show. One bad value does not stop the reading: it becomes NaN for a
 * number, -1 for a weather code or "" for a clock time. ReadForecastReply also settles which unit
 * the speeds are in, and the output converts them from that.
 */
#include "reply_reader.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "country_date.h"
#include "date_rewrite.h"
#include "json_reply.h"
#include "moon_phase.h"
#include "settings.h"
#include "text.h"

namespace meteocast {

namespace {

// What the readers accept as values; anything beyond is no value.
constexpr double kDegreesLimit = 999.0;
constexpr double kPercentLimit = 100.0;
constexpr double kWeatherCodeLimit = 99.0;
constexpr double kSpeedLimit = 4000.0; // a speed in any of the units
constexpr double kBearingLimit = 360.0;
constexpr double kPressureLimit = 2000.0;      // hPa
constexpr double kPrecipitationLimit = 2000.0; // mm
constexpr double kUvIndexLimit = 50.0;
constexpr double kVisibilityLimit = 1.0e6;     // metres
constexpr double kDaylightLimit = 86400.0;     // seconds
constexpr double kAirLimit = 100000.0;         // an index or µg/m³ or grains/m³
// NaN marks a missing number because 0 is a real reading for rain, wind or degrees. It is unequal
// even to itself, so it has to be tested with isnan.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A value outside the limits is dropped, not clamped: a humidity of 130 against 0 to 100 gives
// kNone, not 100.
double Number(const Json *value, double low, double high) {
    double number = 0;
    return NumberIn(value, low, high, &number) ? number : kNone;
}

// A whole weather code; -1 for anything else.
int32_t WeatherCode(const Json *value) {
    double code = 0;
    // The floor comparison turns away a fraction: 61.5 gives -1 and is not cut to 61.
    if (NumberIn(value, 0, kWeatherCodeLimit, &code) && code == std::floor(code))
        return static_cast<int32_t>(code);
    return -1;
}

// "07:58" from "2026-12-24T07:58"; "" for anything else.
void ClockOf(const Json *value, char (&out)[kClockSize]) {
    // Cleared before the checks, so each way out without a match leaves "".
    std::memset(out, 0, sizeof out);
    char text[kForecastDateSize];
    if (!StringText(value, text, sizeof text))
        return;
    const char *t = std::strchr(text, 'T');
    // t points at the 'T', so the hour is t[1] and t[2] and the colon t[3]; the length test comes
    // first so that t[3] lies within the text. Only five characters are copied, so "T07:58:30"
    // also gives "07:58".
    if (t != nullptr && std::strlen(t + 1) >= 5 && t[3] == ':')
        TextCopyN(out, sizeof out, t + 1, 5);
}

// current is null when the reply has only "hourly" or "daily". The fields are assigned all the
// same, so this counts on Member and the value readers taking null as no value.
void ReadCurrent(const Json *current, CurrentRecord &record) {
    record.temperature = Number(Member(current, "temperature_2m"), -kDegreesLimit, kDegreesLimit);
    record.feelsLike = Number(Member(current, "apparent_temperature"), -kDegreesLimit, kDegreesLimit);
    record.weatherCode = WeatherCode(Member(current, "weather_code"));
    record.windSpeed = Number(Member(current, "wind_speed_10m"), 0, kSpeedLimit);
    record.windBearing = Number(Member(current, "wind_direction_10m"), 0, kBearingLimit);
    record.gusts = Number(Member(current, "wind_gusts_10m"), 0, kSpeedLimit);
    record.humidity = Number(Member(current, "relative_humidity_2m"), 0, kPercentLimit);
    record.pressure = Number(Member(current, "pressure_msl"), 0, kPressureLimit);
    record.precipitation = Number(Member(current, "precipitation"), 0, kPrecipitationLimit);
    record.uvIndex = Number(Member(current, "uv_index"), 0, kUvIndexLimit);
    record.visibility = Number(Member(current, "visibility"), 0, kVisibilityLimit);
    record.cloudCover = Number(Member(current, "cloud_cover"), 0, kPercentLimit);
}

// The steps of "hourly" that come after now ("2026-12-24T12:15"), at most
// wanted of them; an hour of the same day shows its time alone.
uint32_t ReadHourlySteps(const Json *hourly, const char *now, uint32_t wanted, const CountryDate &country,
                         HourRecord *hours) {
    const Json *times = Member(hourly, "time");
    // A "time" that is absent or not an array counts as length 0, and then no step is read.
    std::size_t length = times != nullptr && times->is_array() ? times->size() : 0;
    uint32_t count = 0;
    for (std::size_t i = 0; i < length && count < wanted; ++i) {
        char time[kForecastDateSize];
        // Sixteen characters in fixed places sort as text in the order of time, which the strcmp
        // below relies on.
        if (!StringText(Element(times, i), time, sizeof time) || std::strlen(time) != 16 || time[10] != 'T')
            continue; // not an hour the steps can be ordered by
        // A step equal to now is dropped too: with now at 12:15 the first one kept is 13:00, with
        // now at 13:00 it is 14:00. Without a now, no step counts as past.
        if (now[0] != '\0' && std::strcmp(time, now) <= 0)
            continue;
        // The slot is taken only after both tests, so the kept steps stand without gaps. The array
        // behind hours needs room for wanted records.
        HourRecord &hour = hours[count++];
        std::memset(hour.time, 0, sizeof hour.time);
        // The first ten characters are the date. A step of the same day keeps the text from
        // position 11, "13:00"; one of the next day becomes "2026-12-25 00:00" and is then
        // rewritten for the country.
        if (now[0] != '\0' && std::strncmp(time, now, 10) == 0) {
            TextCopy(hour.time, sizeof hour.time, time + 11);
        } else {
            time[10] = ' ';
            TextCopy(hour.time, sizeof hour.time, time);
            RewriteForecastDate(hour.time, country);
        }
        // The index is i, not count: the value arrays run parallel to "time", and skipped steps
        // have moved the two apart.
        hour.temperature = Number(Element(Member(hourly, "temperature_2m"), i), -kDegreesLimit, kDegreesLimit);
        hour.weatherCode = WeatherCode(Element(Member(hourly, "weather_code"), i));
        hour.precipitationChance = Number(Element(Member(hourly, "precipitation_probability"), i), 0, kPercentLimit);
        hour.precipitation = Number(Element(Member(hourly, "precipitation"), i), 0, kPrecipitationLimit);
        hour.windSpeed = Number(Element(Member(hourly, "wind_speed_10m"), i), 0, kSpeedLimit);
        hour.windBearing = Number(Element(Member(hourly, "wind_direction_10m"), i), 0, kBearingLimit);
    }
    return count;
}

void ReadDay(const Json *daily, std::size_t index, const CountryDate &country, DayRecord &record) {
    std::memset(record.date, 0, sizeof record.date);
    // Stays -1 when the day has no date text, and addMoon then adds no field.
    record.moonPhase = -1;
    if (StringText(Element(Member(daily, "time"), index), record.date, sizeof record.date)) {
        // Must come before the rewriting, which changes record.date in place from the form that
        // the phase is computed from.
        record.moonPhase = MoonPhaseOfDateText(record.date);
        RewriteForecastDate(record.date, country);
    }
    record.low = Number(Element(Member(daily, "temperature_2m_min"), index), -kDegreesLimit, kDegreesLimit);
    record.high = Number(Element(Member(daily, "temperature_2m_max"), index), -kDegreesLimit, kDegreesLimit);
    record.weatherCode = WeatherCode(Element(Member(daily, "weather_code"), index));
    record.precipitationChance =
        Number(Element(Member(daily, "precipitation_probability_max"), index), 0, kPercentLimit);
    ClockOf(Element(Member(daily, "sunrise"), index), record.sunrise);
    ClockOf(Element(Member(daily, "sunset"), index), record.sunset);
    record.daylight = Number(Element(Member(daily, "daylight_duration"), index), 0, kDaylightLimit);
}

// A member of another type, such as an array or a JSON null, is treated as absent.
const Json *ObjectMember(const Json *value, const char *key) {
    const Json *member = Member(value, key);
    return member != nullptr && member->is_object() ? member : nullptr;
}

// The unit the reply says its speeds are in ("current_units", else
// "hourly_units"); asked when it names none the module knows, so a server
// that did not convert them (a mirror, a sample) is converted here.
WindUnit SpeedUnitOfReply(const Json *reply, WindUnit asked) {
    struct Name {
        const char *text;
        WindUnit unit;
    };
    static const Name kNames[] = {{"m/s", WindUnit::MetresPerSecond},
                                  {"km/h", WindUnit::KilometresPerHour},
                                  {"mp/h", WindUnit::MilesPerHour},
                                  {"mph", WindUnit::MilesPerHour},
                                  {"kn", WindUnit::Knots}};
    for (const char *units : {"current_units", "hourly_units"}) {
        char text[16];
        if (!StringText(Member(ObjectMember(reply, units), "wind_speed_10m"), text, sizeof text))
            continue;
        for (const Name &name : kNames) {
            if (std::strcmp(text, name.text) == 0)
                return name.unit;
        }
        // A unit that was read but is not in the table ends the search, so "hourly_units" is
        // looked at only when "current_units" gives no text.
        return asked;
    }
    return asked;
}

} // namespace

// Each name serves twice: with "_pollen" added it is the key in the reply, and alone it is the
// word that gets translated. The keys must match those asked for in kAirQuery.
const char *const kPollenNames[kPollenKinds] = {"alder", "birch", "grass", "mugwort", "olive", "ragweed"};

void ReadForecastReply(MeteocastInstance *instance, const char *fileName) {
    // Cleared before loading, so that a return below does not leave the counts of an earlier
    // reply.
    instance->recordCount = 0;
    instance->hourCount = 0;
    // The pointers taken below lead into this object, so it has to live until the last record is
    // filled.
    Json reply = LoadJsonReply(fileName);
    const Json *current = ObjectMember(&reply, "current");
    const Json *hourly = ObjectMember(&reply, "hourly");
    const Json *daily = ObjectMember(&reply, "daily");
    if (current == nullptr && daily == nullptr && hourly == nullptr)
        return;

    // Overwrites the unit asked for with the one the reply names, since the output converts speeds
    // from windAsked.
    instance->windAsked = SpeedUnitOfReply(&reply, instance->windAsked);
    ForecastRecords &records = instance->area.records;
    ReadCurrent(current, records.current);
    char now[kForecastDateSize] = "";
    StringText(Member(current, "time"), now, sizeof now);
    CountryDate country = QueryCountryDate();
    // Cut to kMaxHours because records.hours has a fixed size; the days are cut in the same way
    // below.
    uint32_t wantedHours = instance->hours < kMaxHours ? instance->hours : kMaxHours;
    instance->hourCount = ReadHourlySteps(hourly, now, wantedHours, country, records.hours);
    const Json *times = Member(daily, "time");
    std::size_t length = times != nullptr && times->is_array() ? times->size() : 0;
    uint32_t wanted = instance->days < kMaxDays ? instance->days : kMaxDays;
    uint32_t days = length < wanted ? static_cast<uint32_t>(length) : wanted;
    for (uint32_t i = 0; i < days; ++i)
        ReadDay(daily, i, country, records.days[i]);
    // The current weather counts as one record, even if its values are missing, so three days give
    // 4. GetResult takes the 1 off again.
    instance->recordCount = 1 + days;
}

void ReadAirReply(MeteocastInstance *instance, const char *fileName) {
    instance->airCount = 0;
    Json reply = LoadJsonReply(fileName);
    const Json *current = ObjectMember(&reply, "current");
    if (current == nullptr)
        return;
    AirRecord &air = instance->airArea.record;
    // An index other than Us reads the European key. It has to agree with the us flag given to
    // ComposeAirAddress, or the reply lacks the key and the index is missing.
    const char *indexKey = instance->air == AirIndex::Us ? "us_aqi" : "european_aqi";
    air.index = Number(Member(current, indexKey), 0, kAirLimit);
    air.pm25 = Number(Member(current, "pm2_5"), 0, kAirLimit);
    air.pm10 = Number(Member(current, "pm10"), 0, kAirLimit);
    air.ozone = Number(Member(current, "ozone"), 0, kAirLimit);
    for (uint32_t i = 0; i < kPollenKinds; ++i) {
        char key[32];
        TextFormat(key, sizeof key, "%s_pollen", kPollenNames[i]);
        air.pollen[i] = Number(Member(current, key), 0, kAirLimit);
    }
    instance->airCount = 1;
}

bool ReadServiceReason(const char *fileName, char *text, uint32_t size) {
    Json reply = LoadJsonReply(fileName);
    const Json *error = Member(&reply, "error");
    // The type is tested before get<bool>, so an "error" that holds a text or a number counts as
    // no refusal.
    if (error == nullptr || !error->is_boolean() || !error->get<bool>())
        return false;
    return StringText(Member(&reply, "reason"), text, size);
}

} // namespace meteocast
