#include "reply_reader.h"

#include <cmath>
#include <cstring>

#include "country_date.h"
#include "date_rewrite.h"
#include "host_translation.h"
#include "json_reply.h"
#include "settings.h"
#include "text.h"
#include "weather_words.h"
#include "wind_direction.h"

namespace meteocast {

namespace {

// What the readers accept as values; anything beyond is no value.
constexpr double kDegreesLimit = 999.0;  // never NO_TEMPERATURE
constexpr double kPercentLimit = 100.0;
constexpr double kWeatherCodeLimit = 99.0;
constexpr double kWindSpeedLimit = 1000.0; // m/s
constexpr double kBearingLimit = 360.0;
constexpr double kPressureLimit = 2000.0; // hPa
constexpr double kMmHgPerHpa = 0.750062;

void Translate(const char *english, char *out, uint32_t size) {
    TranslateInto(gModule.host, english, out, size);
}

int32_t Degrees(const Json *value) {
    int32_t degrees = NO_TEMPERATURE;
    return WholeNumber(value, -kDegreesLimit, kDegreesLimit, &degrees) ? degrees : NO_TEMPERATURE;
}

// "81%", or "" without a value.
void Percent(const Json *value, char (&out)[kPercentSize]) {
    int32_t percent = 0;
    out[0] = '\0';
    if (WholeNumber(value, 0, kPercentLimit, &percent))
        TextFormat(out, sizeof out, "%d%%", percent);
}

// The words of a whole weather code, translated; "" for any other value.
void Conditions(const Json *value, char (&out)[kWordSize]) {
    double code = 0;
    const char *words = nullptr;
    if (NumberIn(value, 0, kWeatherCodeLimit, &code) && code == std::floor(code))
        words = WeatherCodeWords(static_cast<int32_t>(code));
    if (words != nullptr)
        Translate(words, out, sizeof out);
    else
        std::memset(out, 0, sizeof out);
}

// "north-west, 4 m/sec" as sixcast words it; without a bearing the speed
// alone, without a speed nothing.
void Wind(const Json *speed, const Json *bearing, char (&out)[kWindSize]) {
    out[0] = '\0';
    int32_t metres = 0;
    if (!WholeNumber(speed, 0, kWindSpeedLimit, &metres))
        return;
    char unit[kWordSize];
    Translate("m/sec", unit, sizeof unit);
    double degrees = 0;
    if (NumberIn(bearing, 0, kBearingLimit, &degrees)) {
        char direction[kWordSize];
        Translate(kWindDirectionWords[WindDirectionOfDegrees(degrees)], direction, sizeof direction);
        TextFormat(out, sizeof out, "%s, %d %s", direction, metres, unit);
    } else {
        TextFormat(out, sizeof out, "%d %s", metres, unit);
    }
}

// "1013 hPa, 760 mm Hg" from the sea-level pressure in hPa.
void Pressure(const Json *value, char (&out)[kPressureSize]) {
    out[0] = '\0';
    double hpa = 0;
    if (!NumberIn(value, 0, kPressureLimit, &hpa))
        return;
    char hpaUnit[kWordSize];
    char mmUnit[kWordSize];
    Translate("hPa", hpaUnit, sizeof hpaUnit);
    Translate("mm Hg", mmUnit, sizeof mmUnit);
    TextFormat(out, sizeof out, "%ld %s, %ld %s", std::lround(hpa), hpaUnit, std::lround(hpa * kMmHgPerHpa),
               mmUnit);
}

void ReadCurrent(const Json *current, CurrentRecord &record) {
    record.temperature = Degrees(Member(current, "temperature_2m"));
    record.feelsLike = Degrees(Member(current, "apparent_temperature"));
    Conditions(Member(current, "weather_code"), record.conditions);
    Wind(Member(current, "wind_speed_10m"), Member(current, "wind_direction_10m"), record.wind);
    Percent(Member(current, "relative_humidity_2m"), record.humidity);
    Pressure(Member(current, "pressure_msl"), record.pressure);
}

void ReadDay(const Json *daily, std::size_t index, const CountryDate &country, DayRecord &record) {
    std::memset(record.date, 0, sizeof record.date);
    if (StringText(Element(Member(daily, "time"), index), record.date, sizeof record.date))
        RewriteForecastDate(record.date, country);
    record.low = Degrees(Element(Member(daily, "temperature_2m_min"), index));
    record.high = Degrees(Element(Member(daily, "temperature_2m_max"), index));
    Conditions(Element(Member(daily, "weather_code"), index), record.conditions);
    Percent(Element(Member(daily, "precipitation_probability_max"), index), record.precipitation);
}

} // namespace

void ReadForecastReply(MeteocastInstance *instance, const char *fileName) {
    instance->recordCount = 0;
    Json reply = LoadJsonReply(fileName);
    const Json *current = Member(&reply, "current");
    const Json *daily = Member(&reply, "daily");
    if (current != nullptr && !current->is_object())
        current = nullptr;
    if (daily != nullptr && !daily->is_object())
        daily = nullptr;
    if (current == nullptr && daily == nullptr)
        return;

    ForecastRecords &records = instance->area.records;
    ReadCurrent(current, records.current);
    const Json *times = Member(daily, "time");
    std::size_t length = times != nullptr && times->is_array() ? times->size() : 0;
    uint32_t wanted = instance->days < kMaxDays ? instance->days : kMaxDays;
    uint32_t days = length < wanted ? static_cast<uint32_t>(length) : wanted;
    CountryDate country = QueryCountryDate();
    for (uint32_t i = 0; i < days; ++i)
        ReadDay(daily, i, country, records.days[i]);
    instance->recordCount = 1 + days;
}

bool ReadServiceReason(const char *fileName, char *text, uint32_t size) {
    Json reply = LoadJsonReply(fileName);
    const Json *error = Member(&reply, "error");
    if (error == nullptr || !error->is_boolean() || !error->get<bool>())
        return false;
    return StringText(Member(&reply, "reason"), text, size);
}

} // namespace meteocast
