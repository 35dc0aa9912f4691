// The forecast reply as the instance shows it: small JSON documents read
// into the records, then GetResult on a Celsius display.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ecshttp.h"
#include "loopback_server.h"
#include "meteo_plugin.h"
#include "meteocast_state.h"
#include "reply_reader.h"
#include "test_host.h"
#include "moon_phase.h"
#include "weather_words.h"

namespace meteocast {
namespace {

using testhost::Fields;

// Each call overwrites the same reply.json in the host's temporary directory, so only the latest
// body exists, and truncation keeps a short body from ending in the tail of a longer one. Binary
// mode passes line ends and UTF-8 bytes through unchanged. The stream's destructor closes the file
// on return, so the body is on disk before the caller opens the name it gets back.
std::string WriteReply(const std::string &body) {
    std::string name = testhost::Host::instance().tempDir() + "/reply.json";
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << body;
    return name;
}

// gtest builds a new fixture object for each test, so instance_ starts zeroed every time. Within
// one test it lives on from one Read to the next, and the clearing, unit and hour tests depend on
// that: they change a setting or the body and read again into the same instance.
class Reader : public testing::Test {
  protected:
    void SetUp() override {
        std::setlocale(LC_TIME, "C"); // dates month/day/year
        testhost::Host::instance().reset();
        // Without a host the words come out in English, as the expected tables have them. TearDown
        // clears the pointer again, because the translation test points it at the host's services
        // and later tests must not find it there.
        gModule.host = nullptr;
        // The largest day count and no hourly steps let the body alone decide which blocks appear.
        // Tests of the limits set their own values afterwards.
        instance_.days = kMaxDays;
        instance_.hours = 0;
        instance_.errorFlag = 0;
    }
    void TearDown() override { gModule.host = nullptr; }

    // Takes a body the whole way: to a file, into the records of instance_, then through GetResult
    // into a list of name and value pairs. GetResult has to return 0 even after an unreadable
    // body, which shows as an empty list and not as a failed call. The records stay in instance_,
    // so a test can go on to check recordCount or hourCount.
    Fields Read(const std::string &body, const DisplayPrefs &prefs = {0, DISPLAY_CELSIUS, "C"}) {
        ReadForecastReply(&instance_, WriteReply(body).c_str());
        testhost::FieldList output;
        EXPECT_EQ(meteocast::GetResult(&instance_, &prefs, output.handle()), 0u);
        return output.fields();
    }

    MeteocastInstance instance_{};
};

// The lists are compared element by element, so the order counts. Eleven fields for now come
// first, then three days of eight fields, each day opened by a "-" pair: 11 + 3 * 9 = 38. The
// translation test addresses the same layout by plain numbers, such as 18 for the first day's
// Daylight, so a field added here shifts those positions.
const Fields kSampleFields = {
    {"Temperature", "-5C"},
    {"Feels Like", "-11C"},
    {"Conditions", "snow"},
    {"Wind", "north-west, 4 m/sec"},
    {"Gusts", "10 m/sec"},
    {"Humidity", "86%"},
    {"Pressure", "1008 hPa"},
    {"Precipitation", "0.4 mm"},
    {"UV Index", "0"},
    {"Visibility", "2.4 km"},
    {"Cloud Cover", "100%"},
    {"-", "-"},
    {"Time", "12/24/2026"},
    {"Temperature", "-8..-2C"},
    {"Conditions", "snow"},
    {"Precipitation", "87%"},
    {"Sunrise", "08:59"},
    {"Sunset", "16:00"},
    {"Daylight", "7 h 1 min"},
    {"Moon", "full moon"},
    {"-", "-"},
    {"Time", "12/25/2026"},
    {"Temperature", "-10..-5C"},
    {"Conditions", "overcast"},
    {"Precipitation", "20%"},
    {"Sunrise", "08:59"},
    {"Sunset", "16:01"},
    {"Daylight", "7 h 2 min"},
    {"Moon", "full moon"},
    {"-", "-"},
    {"Time", "12/26/2026"},
    {"Temperature", "-12..-6C"},
    {"Conditions", "light snow"},
    {"Precipitation", "45%"},
    {"Sunrise", "09:00"},
    {"Sunset", "16:02"},
    {"Daylight", "7 h 2 min"},
    {"Moon", "waning gibbous"},
};
// Also the index of the first "-" pair: kNowFields + 1 is the Time of the block that follows and
// kNowFields + 2 its Temperature.
constexpr std::size_t kNowFields = 11; // the sample's fields before its first day

TEST_F(Reader, ReadsTheSampleReply) {
    Fields fields = Read(loopback::fixture("meteocast/forecast.json"));
    EXPECT_EQ(fields, kSampleFields);
    // One record for now and one for each of the three days.
    EXPECT_EQ(instance_.recordCount, 4u);
}

// An empty shows means that GetResult must give no fields at all.
struct ReplyCase {
    const char *name;
    std::string body;
    Fields shows;
};

// gtest finds this overload through the namespace of its argument and prints the case name when a
// test fails. Without it the message would hold a dump of the struct's bytes.
void PrintTo(const ReplyCase &c, std::ostream *out) {
    *out << c.name;
}

// A bare member without the outer braces, so a case can use it alone or put it after a "current"
// member. It has to stand above kReplies: objects in one source file that need code to run at
// start-up are initialised in the order of their definitions, and kReplies builds its bodies from
// this text.
const std::string kOneDay = R"("daily": {"time": ["2026-12-24"], "weather_code": [3],
    "temperature_2m_min": [-8.1], "temperature_2m_max": [-2.2], "precipitation_probability_max": [87]})";

const Fields kOneDayFields = {{"Time", "12/24/2026"},
                               {"Temperature", "-8..-2C"},
                               {"Conditions", "overcast"},
                               {"Precipitation", "87%"},
                               {"Moon", "full moon"}};

// Deep(2) gives {"current": [[]]}. The brackets balance, so the 100000 levels used below try the
// nesting alone: the reader has to come back without fields and not use up the stack on the way.
std::string Deep(int levels) {
    return R"({"current": )" + std::string(levels, '[') + std::string(levels, ']') + "}";
}

// Two rules run through the cases. A value for now that is null, of the wrong type or out of range
// loses its whole field, while a day keeps Time, Temperature, Conditions and Precipitation with
// the value left empty. The length of "time" sets the number of days: in ArraysOfDifferentLengths
// three dates give three days, the five weather codes are cut to three, and the single minimum
// leaves "..-5C" for the second day. A fractional code such as 73.5 counts as no code, not as 73.
const ReplyCase kReplies[] = {
    {"NotJson", "Service unavailable, try again later.\n", {}},
    {"Empty", "", {}},
    {"CutShort", R"({"current": {"temperature_2m": -5.3, "weather_co)", {}},
    {"EmptyObject", "{}", {}},
    {"TopLevelArray", R"([{"current": {"temperature_2m": 1}}])", {}},
    {"CurrentNotAnObject", R"({"current": [1, 2], "daily": 7})", {}},
    {"CurrentOnly", R"({"current": {"temperature_2m": -5.3, "relative_humidity_2m": 86}})",
     {{"Temperature", "-5C"}, {"Humidity", "86%"}}},
    {"DailyOnly", "{" + kOneDay + "}", kOneDayFields},
    {"CurrentEmptyThenADay", R"({"current": {}, )" + kOneDay + "}", kOneDayFields},
    {"Nulls",
     R"({"current": {"temperature_2m": null, "apparent_temperature": null, "weather_code": null,
        "wind_speed_10m": null, "wind_direction_10m": null, "relative_humidity_2m": null, "pressure_msl": null},
        "daily": {"time": [null], "weather_code": [null], "temperature_2m_min": [null],
        "temperature_2m_max": [null], "precipitation_probability_max": [null]}})",
     {{"Time", ""}, {"Temperature", "..C"}, {"Conditions", ""}, {"Precipitation", ""}}},
    {"StringsWhereNumbersBelong",
     R"({"current": {"temperature_2m": "-5.3", "weather_code": "73", "relative_humidity_2m": "86",
        "wind_speed_10m": "4", "pressure_msl": "1008"},
        "daily": {"time": ["2026-12-24"], "temperature_2m_min": ["-8"], "temperature_2m_max": [true],
        "weather_code": ["3"], "precipitation_probability_max": ["87"]}})",
     {{"Time", "12/24/2026"}, {"Temperature", "..C"}, {"Conditions", ""}, {"Precipitation", ""},
      {"Moon", "full moon"}}},
    {"HugeNumbers",
     R"({"current": {"temperature_2m": 1e300, "apparent_temperature": -1e300, "weather_code": 1e10,
        "wind_speed_10m": 1.7e308, "relative_humidity_2m": 12345678901234567890123, "pressure_msl": 1e19},
        "daily": {"time": ["2026-12-24"], "temperature_2m_min": [-2147483649], "temperature_2m_max": [1000],
        "weather_code": [18446744073709551616], "precipitation_probability_max": [101]}})",
     {{"Time", "12/24/2026"}, {"Temperature", "..C"}, {"Conditions", ""}, {"Precipitation", ""},
      {"Moon", "full moon"}}},
    {"EmptyArrays",
     R"({"current": {"temperature_2m": 2}, "daily": {"time": [], "temperature_2m_min": [],
        "temperature_2m_max": []}})",
     {{"Temperature", "2C"}}},
    {"ArraysOfDifferentLengths",
     R"({"daily": {"time": ["2026-12-24", "2026-12-25", "2026-12-26"], "temperature_2m_min": [-8.1],
        "temperature_2m_max": [-2.2, -4.5], "weather_code": [73, 3, 71, 95, 95],
        "precipitation_probability_max": []}})",
     {{"Time", "12/24/2026"}, {"Temperature", "-8..-2C"}, {"Conditions", "snow"}, {"Precipitation", ""},
      {"Moon", "full moon"}, {"-", "-"},
      {"Time", "12/25/2026"}, {"Temperature", "..-5C"}, {"Conditions", "overcast"}, {"Precipitation", ""},
      {"Moon", "full moon"}, {"-", "-"},
      {"Time", "12/26/2026"}, {"Temperature", "..C"}, {"Conditions", "light snow"}, {"Precipitation", ""},
      {"Moon", "waning gibbous"}}},
    {"TimeNotAnArray", R"({"daily": {"time": "2026-12-24", "temperature_2m_min": [1]}})", {}},
    {"RoundsHalfAwayFromZero",
     R"({"current": {"temperature_2m": -0.4, "apparent_temperature": -0.5, "relative_humidity_2m": 99.5,
        "pressure_msl": 1013.25}})",
     {{"Temperature", "0C"}, {"Feels Like", "-1C"}, {"Humidity", "100%"}, {"Pressure", "1013 hPa"}}},
    {"FractionalWeatherCode", R"({"current": {"weather_code": 73.5, "temperature_2m": 1}})",
     {{"Temperature", "1C"}}},
    {"UnknownWeatherCode", R"({"current": {"weather_code": 4}, )" + kOneDay + "}", kOneDayFields},
    {"WindWithoutBearing", R"({"current": {"wind_speed_10m": 4.4}})", {{"Wind", "4 m/sec"}}},
    {"BearingWithoutWind", R"({"current": {"wind_direction_10m": 90}})", {}},
    {"NotADate", R"({"daily": {"time": ["tomorrow", 20261224, "2008-01-02"]}})",
     {{"Time", "tomorrow"}, {"Temperature", "..C"}, {"Conditions", ""}, {"Precipitation", ""}, {"-", "-"},
      {"Time", ""}, {"Temperature", "..C"}, {"Conditions", ""}, {"Precipitation", ""}, {"-", "-"},
      {"Time", "2008-01-02"}, {"Temperature", "..C"}, {"Conditions", ""}, {"Precipitation", ""},
      {"Moon", "last quarter"}}},
    {"LongDateCut", R"({"daily": {"time": ["2026-12-24 and a very long tail that goes on and on"]}})",
     {{"Time", "12/24/2026 and a very long tail"}, {"Temperature", "..C"}, {"Conditions", ""},
      {"Precipitation", ""}, {"Moon", "full moon"}}},
    {"DeeplyNested", Deep(100000), {}},
    {"ErrorReplyOn200", R"({"error": true, "reason": "Latitude must be in range of -90 to 90°."})", {}},
};

// Each case runs as a test of its own with a fresh Reader, so no case can pass on records left by
// another.
class Replies : public Reader, public testing::WithParamInterface<ReplyCase> {};

// Comparing the whole list catches surplus fields as well as absent ones. A wind speed without a
// bearing shows just "4 m/sec", while a bearing without a speed shows no Wind. -0.4 has to show as
// "0C", without a minus sign, and -0.5 as "-1C".
TEST_P(Replies, Show) {
    EXPECT_EQ(Read(GetParam().body), GetParam().shows);
}

// The case name becomes the end of the test's name, as in Reader/Replies.Show/CutShort. gtest
// accepts only letters, digits and underscores there, and no name twice in one table.
INSTANTIATE_TEST_SUITE_P(Reader, Replies, testing::ValuesIn(kReplies),
                         [](const testing::TestParamInfo<ReplyCase> &info) { return info.param.name; });

TEST_F(Reader, KeepsToTheDaysAskedFor) {
    instance_.days = 2;
    Fields fields = Read(loopback::fixture("meteocast/forecast.json"));
    // 18 is two days of nine entries, so the expected list ends at index 28, the second day's
    // Moon. No "-" may trail behind the last day shown.
    EXPECT_EQ(fields, Fields(kSampleFields.begin(), kSampleFields.begin() + kNowFields + 18));
}

TEST_F(Reader, ReadsNoMoreThanSevenDays) {
    std::string times;
    // Twenty well-formed dates, 10 to 29 December, so that only the limit can stop the reading.
    for (int day = 10; day < 30; ++day)
        times += std::string(times.empty() ? "" : ", ") + "\"2026-12-" + std::to_string(day) + "\"";
    Read(R"({"daily": {"time": [)" + times + "]}}");
    // The record for now is counted even though the body has no "current", hence the 1 beside the
    // days.
    EXPECT_EQ(instance_.recordCount, 1u + kMaxDays);
}

// An unreadable reply leaves nothing of the one before.
TEST_F(Reader, AnUnreadableReplyClearsTheRecords) {
    // The records have to be filled first: on an untouched instance the empty result and the zero
    // count would hold even for a reader that clears nothing.
    Read(loopback::fixture("meteocast/forecast.json"));
    EXPECT_EQ(Read("<html>busy</html>"), Fields{});
    EXPECT_EQ(instance_.recordCount, 0u);
}

TEST_F(Reader, WordsTheWindLikeSixcast) {
    struct Bearing {
        double degrees;
        const char *words;
    };
    // Eight sectors of 45 degrees, each centred on its direction, with the lower edge included and
    // the upper one not: 22.4 is still nord and 22.5 already north-east. The sector around zero
    // wraps, so 337.5 and 360 are nord again.
    const Bearing kBearings[] = {{0, "nord"},        {22.4, "nord"},       {22.5, "north-east"}, {90, "east"},
                                 {135, "south-east"}, {180, "south"},       {225, "south-west"},  {270, "west"},
                                 {315, "north-west"}, {337.4, "north-west"}, {337.5, "nord"},      {360, "nord"}};
    for (const Bearing &b : kBearings) {
        SCOPED_TRACE(b.degrees);
        // std::to_string writes 22.4 as "22.400000". It follows the numeric locale, which SetUp
        // leaves alone by changing LC_TIME only, so the decimal point that JSON needs stays a
        // point.
        Fields fields = Read(R"({"current": {"wind_speed_10m": 3, "wind_direction_10m": )" +
                             std::to_string(b.degrees) + "}}");
        EXPECT_EQ(fields, (Fields{{"Wind", std::string(b.words) + ", 3 m/sec"}}));
    }
}

TEST_F(Reader, TranslatesEveryWordThroughTheHost) {
    testhost::Host &host = testhost::Host::instance();
    // The entries are single words and units, because each is looked up before the value is put
    // together: "north-west" and "m/sec" are translated apart and then joined as "СЗ, 4 м/с".
    host.translations = {{"snow", "снег"},      {"light snow", "небольшой снег"}, {"north-west", "СЗ"},
                         {"m/sec", "м/с"},      {"hPa", "гПа"},                   {"mm", "мм"},
                         {"overcast", "пасмурно"}, {"km", "км"}, {"h", "ч"}, {"min", "мин"},
                         {"full moon", "полнолуние"}};
    gModule.host = host.services();
    Fields fields = Read(loopback::fixture("meteocast/forecast.json"));
    // A shorter list would let the indexes below run past its end, so the test stops here if the
    // size differs. Positions 2 to 9 belong to now, 18 and 19 to the first day, 23 to the second
    // and 32 to the third.
    ASSERT_EQ(fields.size(), kSampleFields.size());
    EXPECT_EQ(fields[2].second, "снег");
    EXPECT_EQ(fields[3].second, "СЗ, 4 м/с");
    EXPECT_EQ(fields[4].second, "10 м/с");
    EXPECT_EQ(fields[6].second, "1008 гПа");
    EXPECT_EQ(fields[7].second, "0.4 мм");
    EXPECT_EQ(fields[9].second, "2.4 км");
    EXPECT_EQ(fields[18].second, "7 ч 1 мин");
    EXPECT_EQ(fields[19].second, "полнолуние");
    EXPECT_EQ(fields[23].second, "пасмурно");
    EXPECT_EQ(fields[32].second, "небольшой снег");
}

// Fahrenheit from the service's own value: -5.3 °C is 22.46 °F, where the
// rounded -5 °C would give 23.
TEST_F(Reader, ShowsFahrenheitFromTheServicesValue) {
    Fields fields = Read(loopback::fixture("meteocast/forecast.json"), DisplayPrefs{0, 0, "F"});
    EXPECT_EQ(fields[0], (Fields::value_type{"Temperature", "22F"}));
    // The rounded -11 °C would come to 12.2 and show as 12.
    EXPECT_EQ(fields[1], (Fields::value_type{"Feels Like", "13F"}));
    // Both ends of a day's range follow the same rule: the rounded -8 °C would come to 17.6 and
    // show as 18.
    EXPECT_EQ(fields[kNowFields + 2], (Fields::value_type{"Temperature", "17..28F"}));
    EXPECT_EQ(Read(R"({"current": {"temperature_2m": 36.6}})", DisplayPrefs{0, 0, "F"}),
              (Fields{{"Temperature", "98F"}})); // 97.88
}

// A Fahrenheit display without units set shows mph and inHg, converted
// exactly from the m/s and hPa asked of the service.
TEST_F(Reader, ShowsTheUnitsOfTheDisplayOrTheSettings) {
    // One body serves every row, so the differences come from the settings and the display. 20 m/s
    // is 44.74 mph and shows as 45, where doubling the shown 22 would give 44. 1013.25 hPa is one
    // standard atmosphere, 760 mm Hg or 29.92 inHg.
    const std::string kNow = R"({"current": {"wind_speed_10m": 10, "wind_gusts_10m": 20, "pressure_msl": 1013.25}})";
    struct UnitCase {
        WindUnit wind;
        PressureUnit pressure;
        DisplayPrefs prefs;
        Fields shows;
    };
    // In the rows with a set wind unit 10 and 20 pass through unchanged, since the reply is taken
    // to be in the unit asked for. Pressure is converted here from hPa in each row that shows
    // another unit. A set unit also wins over the display: the third row shows km/h and mm Hg on a
    // Fahrenheit display.
    const UnitCase kUnits[] = {
        {WindUnit::FromDisplay, PressureUnit::FromDisplay, {0, DISPLAY_CELSIUS, "C"},
         {{"Wind", "10 m/sec"}, {"Gusts", "20 m/sec"}, {"Pressure", "1013 hPa"}}},
        {WindUnit::FromDisplay, PressureUnit::FromDisplay, {0, 0, "F"},
         {{"Wind", "22 mph"}, {"Gusts", "45 mph"}, {"Pressure", "29.92 inHg"}}},
        {WindUnit::KilometresPerHour, PressureUnit::MillimetresOfMercury, {0, 0, "F"},
         {{"Wind", "10 km/h"}, {"Gusts", "20 km/h"}, {"Pressure", "760 mm Hg"}}},
        {WindUnit::Knots, PressureUnit::InchesOfMercury, {0, DISPLAY_CELSIUS, "C"},
         {{"Wind", "10 kn"}, {"Gusts", "20 kn"}, {"Pressure", "29.92 inHg"}}},
    };
    for (const UnitCase &c : kUnits) {
        SCOPED_TRACE(c.shows.front().second);
        instance_.wind = c.wind;
        instance_.pressure = c.pressure;
        // Set units are asked of the service, so its numbers come in them.
        instance_.windAsked = c.wind == WindUnit::FromDisplay ? WindUnit::MetresPerSecond : c.wind;
        EXPECT_EQ(Read(kNow, c.prefs), c.shows);
    }
}

// The reply names the unit its speeds are in; a server that did not
// convert (a mirror, a sample) is converted here, never relabelled.
TEST_F(Reader, ConvertsFromTheSpeedUnitTheReplyNames) {
    struct ReplyUnitCase {
        WindUnit asked;
        const char *units; // the reply's "current_units" and "hourly_units"
        Fields shows;
    };
    // 10 m/s is 36 km/h; 10 and 20 km/h are 2.78 and 5.56 m/s, shown as 3 and 6; 10 and 20 mph are
    // 8.69 and 17.38 knots; 10 and 20 knots are 11.51 and 23.02 mph. The unit named for
    // wind_speed_10m holds for the gusts too, and "hourly_units" serves when there is no
    // "current_units".
    const ReplyUnitCase kCases[] = {
        {WindUnit::KilometresPerHour, R"("current_units": {"wind_speed_10m": "m/s"})",
         {{"Wind", "36 km/h"}, {"Gusts", "72 km/h"}}},
        {WindUnit::MetresPerSecond, R"("current_units": {"wind_speed_10m": "km/h"})",
         {{"Wind", "3 m/sec"}, {"Gusts", "6 m/sec"}}},
        {WindUnit::Knots, R"("current_units": {"wind_speed_10m": "mp/h"})",
         {{"Wind", "9 kn"}, {"Gusts", "17 kn"}}},
        {WindUnit::MilesPerHour, R"("hourly_units": {"wind_speed_10m": "kn"})",
         {{"Wind", "12 mph"}, {"Gusts", "23 mph"}}},
        // A unit it does not know, or none: the one asked for.
        {WindUnit::KilometresPerHour, R"("current_units": {"wind_speed_10m": "furlongs"})",
         {{"Wind", "10 km/h"}, {"Gusts", "20 km/h"}}},
        {WindUnit::KilometresPerHour, R"("current_units": {"wind_speed_10m": 3})",
         {{"Wind", "10 km/h"}, {"Gusts", "20 km/h"}}},
    };
    for (const ReplyUnitCase &c : kCases) {
        SCOPED_TRACE(c.units);
        // The unit to show and the unit asked for are the same, so a changed figure can only come
        // from the unit the reply names.
        instance_.wind = c.asked;
        instance_.windAsked = c.asked;
        EXPECT_EQ(Read(std::string("{") + c.units + R"(, "current": {"wind_speed_10m": 10, "wind_gusts_10m": 20}})"),
                  c.shows);
    }
}

TEST_F(Reader, ReadsTheHourlyStepsAfterNow) {
    instance_.hours = 13;
    Fields fields = Read(loopback::fixture("meteocast/forecast.json"));
    // now is 12:15: the first step is 13:00, and 00:00 of the next day
    // shows its date.
    const Fields kFirst = {{"-", "-"},
                           {"Time", "13:00"},
                           {"Temperature", "-5C"},
                           {"Conditions", "snow"},
                           {"Precipitation", "80%, 0.3 mm"},
                           {"Wind", "north-west, 4 m/sec"}};
    ASSERT_GT(fields.size(), kNowFields + 6 * 13);
    EXPECT_EQ(Fields(fields.begin() + kNowFields, fields.begin() + kNowFields + 6), kFirst);
    // A step takes six entries with its "-" first, so step n has its Time at kNowFields + 6 * n +
    // 1. Step 0 is 13:00, which makes step 11 midnight. The date stays in front for the steps
    // after it too.
    EXPECT_EQ(fields[kNowFields + 6 * 11 + 1], (Fields::value_type{"Time", "12/25/2026 00:00"}));
    EXPECT_EQ(fields[kNowFields + 6 * 12 + 1], (Fields::value_type{"Time", "12/25/2026 01:00"}));
    EXPECT_EQ(fields[kNowFields + 6 * 13 + 1], (Fields::value_type{"Time", "12/24/2026"})); // the days follow
    EXPECT_EQ(instance_.hourCount, 13u);

    // A second reading replaces the steps: the count falls from 13 to 6 and does not grow to 19.
    instance_.hours = 6;
    Read(loopback::fixture("meteocast/forecast.json"));
    EXPECT_EQ(instance_.hourCount, 6u);
    instance_.hours = 48; // the reply has 13 after now
    Read(loopback::fixture("meteocast/forecast.json"));
    EXPECT_EQ(instance_.hourCount, 13u);
}

TEST_F(Reader, SkipsHoursItCannotPlace) {
    instance_.hours = 5;
    // Of the five times the first is now itself and so not after it, the second is a number, the
    // third has no date and the last is null. Only index 3 is left, and its values are taken from
    // the same index of the other arrays: temperature 4, and a code "x" that is no number and
    // leaves Conditions empty. A skipped hour must not shift the values of the ones behind it.
    Fields fields = Read(R"({"current": {"time": "2026-12-24T12:00"}, "hourly": {
        "time": ["2026-12-24T12:00", 5, "13:00", "2026-12-24T14:00", null],
        "temperature_2m": [1, 2, 3, 4, 5], "weather_code": [0, 0, 0, "x", 0]}})");
    // No "-" comes first, because a "current" with nothing but a time shows no fields.
    EXPECT_EQ(fields, (Fields{{"Time", "14:00"}, {"Temperature", "4C"}, {"Conditions", ""}, {"Precipitation", ""},
                              {"Wind", ""}}));
}

TEST(MoonPhase, OfKnownDates) {
    // Phases are counted in eighths of the cycle: 0 is the new moon, where solar eclipses fall,
    // and 4 the full moon, where lunar ones do. -1 means that the text gives no phase: a month 13,
    // a two-digit year, an empty text, a day cut to one digit, or the year 1899.
    const std::pair<const char *, int32_t> kDates[] = {
        {"2024-04-08", 0}, // the total solar eclipse
        {"2017-08-21", 0}, {"2024-03-17", 2}, {"2024-09-18", 4}, // a lunar eclipse
        {"2025-03-14", 4}, {"2024-04-02", 6}, {"2024-04-05", 7}, {"2024-04-12", 1},
        {"2024-02-13", 1}, // four days after the new moon of 9 February
        {"2024-13-01", -1}, {"24-04-08", -1}, {"", -1}, {"2024-04-0", -1}, {"1899-12-31", -1},
    };
    for (const auto &[date, phase] : kDates)
        EXPECT_EQ(MoonPhaseOfDateText(date), phase) << date;
}

TEST_F(Reader, ShowsTheErrorTextAlone) {
    Read(loopback::fixture("meteocast/forecast.json"));
    // The flag is raised after a good reading, so the lone ERROR field shows that it takes
    // precedence over the forecast.
    instance_.errorFlag = 1;
    std::snprintf(instance_.area.errorText, sizeof instance_.area.errorText, "Connection refused");
    testhost::FieldList output;
    DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
    meteocast::GetResult(&instance_, &prefs, output.handle());
    EXPECT_EQ(output.fields(), (Fields{{"ERROR", "Connection refused"}}));
}

TEST(PlaceReply, GivesTheBestMatchsCoordinates) {
    struct PlaceCase {
        const char *body;
        PlaceReply found;
        const char *latitude;
        const char *longitude;
    };
    // Only the first result is used. No "results" member or an empty array means that the place
    // was not found; anything else that gives no usable pair is Unreadable, including a number in
    // quotes, a latitude of 91 and a null. The coordinates are written as a pair or not at all:
    // with the longitude absent, the valid 55.7 is not left behind either.
    const PlaceCase kPlaces[] = {
        {R"({"results": [{"name": "Moscow", "latitude": 55.75222, "longitude": 37.61556},
            {"latitude": 1, "longitude": 2}]})", PlaceReply::Found, "55.75222", "37.61556"},
        {R"({"results": [{"latitude": -33.86785, "longitude": 151.20732}]})", PlaceReply::Found, "-33.86785",
         "151.20732"},
        {R"({"generationtime_ms": 0.5})", PlaceReply::NotFound, "", ""},
        {R"({"results": []})", PlaceReply::NotFound, "", ""},
        {R"({"results": [{"latitude": "55.7", "longitude": 37.6}]})", PlaceReply::Unreadable, "", ""},
        {R"({"results": [{"latitude": 91, "longitude": 37.6}]})", PlaceReply::Unreadable, "", ""},
        {R"({"results": [{"latitude": 55.7}]})", PlaceReply::Unreadable, "", ""},
        {R"({"results": {"latitude": 55.7, "longitude": 37.6}})", PlaceReply::Unreadable, "", ""},
        {R"({"results": null})", PlaceReply::Unreadable, "", ""},
        {"[]", PlaceReply::Unreadable, "", ""},
        {"not json", PlaceReply::Unreadable, "", ""},
    };
    for (const PlaceCase &c : kPlaces) {
        SCOPED_TRACE(c.body);
        // The buffers are made anew for each case, so coordinates from an earlier place cannot
        // pass for this one's. ReadPlaceReply is given no sizes, which is why they are declared
        // with the module's own constants.
        char latitude[kCoordinateSize] = "";
        char longitude[kCoordinateSize] = "";
        char shown[kPlaceShownSize] = "";
        EXPECT_EQ(ReadPlaceReply(WriteReply(c.body).c_str(), latitude, longitude, shown), c.found);
        EXPECT_STREQ(latitude, c.latitude);
        EXPECT_STREQ(longitude, c.longitude);
    }
}

TEST(PlaceReply, NamesThePlaceFound) {
    // The name is built from name, admin1 and country, joined by ", ". A part that repeats the one
    // before it is dropped, so Moscow, Moscow, Russia becomes "Moscow, Russia". Parts that are
    // empty or not strings are passed over without leaving a comma.
    const std::pair<const char *, const char *> kNames[] = {
        {R"("name": "Nizhniy Novgorod", "admin1": "Nizhny Novgorod Oblast", "country": "Russia")",
         "Nizhniy Novgorod, Nizhny Novgorod Oblast, Russia"},
        {R"("name": "Moscow", "admin1": "Moscow", "country": "Russia")", "Moscow, Russia"},
        {R"("name": "Monaco", "country": "Monaco")", "Monaco"},
        {R"("name": "Oslo", "admin1": 5, "country": "")", "Oslo"},
        {R"("admin1": "Bayern")", "Bayern"},
        {R"("name": null)", "as given"}, // nothing to name: the setting stays
    };
    for (const auto &[members, shown] : kNames) {
        SCOPED_TRACE(members);
        char latitude[kCoordinateSize] = "";
        char longitude[kCoordinateSize] = "";
        // Starts with a text of its own, which tells a buffer left alone from one that was
        // emptied.
        char name[kPlaceShownSize] = "as given";
        std::string body = std::string(R"({"results": [{"latitude": 1, "longitude": 2, )") + members + "}]}";
        EXPECT_EQ(ReadPlaceReply(WriteReply(body).c_str(), latitude, longitude, name), PlaceReply::Found);
        EXPECT_STREQ(name, shown);
    }
}

class AirReader : public Reader {
  protected:
    // Skips the forecast reply and sets up its result by hand, so the fields returned can only
    // come from the air reply. The index has to be set before ReadAirReply, which looks for the
    // value of that scale alone.
    Fields ReadAir(const std::string &body, AirIndex index) {
        instance_.air = index;
        instance_.recordCount = 1; // a forecast without values
        // NAN marks a value as absent, and -1 is a code without words. Zeros would not do, since 0
        // is a real reading and would show up as a field.
        instance_.area.records.current = CurrentRecord{NAN, NAN, -1, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};
        ReadAirReply(&instance_, WriteReply(body).c_str());
        testhost::FieldList output;
        DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
        meteocast::GetResult(&instance_, &prefs, output.handle());
        return output.fields();
    }
};

TEST_F(AirReader, ReadsTheSample) {
    EXPECT_EQ(ReadAir(loopback::fixture("meteocast/air.json"), AirIndex::European),
              (Fields{{"Air Quality", "47 (moderate)"},
                      {"PM2.5", "19 µg/m³"},
                      {"PM10", "24 µg/m³"},
                      {"Ozone", "31 µg/m³"},
                      {"Pollen", "birch 12, grass 3"}}));
}

TEST_F(AirReader, NamesTheBandOfEachScale) {
    struct Band {
        AirIndex index;
        double value;
        const char *shows;
    };
    // The upper limit belongs to the lower band: 20 is good and 21 fair on the European scale, 50
    // good and 51 moderate on the American one. The scales have separate tables, so 101 is
    // "extremely poor" on one and "unhealthy for sensitive groups" on the other.
    const Band kBands[] = {
        {AirIndex::European, 0, "0 (good)"},        {AirIndex::European, 20, "20 (good)"},
        {AirIndex::European, 21, "21 (fair)"},      {AirIndex::European, 60, "60 (moderate)"},
        {AirIndex::European, 61, "61 (poor)"},      {AirIndex::European, 100, "100 (very poor)"},
        {AirIndex::European, 101, "101 (extremely poor)"},
        {AirIndex::Us, 50, "50 (good)"},            {AirIndex::Us, 51, "51 (moderate)"},
        {AirIndex::Us, 101, "101 (unhealthy for sensitive groups)"},
        {AirIndex::Us, 151, "151 (unhealthy)"},     {AirIndex::Us, 300, "300 (very unhealthy)"},
        {AirIndex::Us, 301, "301 (hazardous)"},
    };
    for (const Band &b : kBands) {
        SCOPED_TRACE(b.shows);
        const char *key = b.index == AirIndex::Us ? "us_aqi" : "european_aqi";
        std::string body = "{\"current\": {\"" + std::string(key) + "\": " + std::to_string(b.value) + "}}";
        EXPECT_EQ(ReadAir(body, b.index), (Fields{{"Air Quality", b.shows}}));
    }
}

TEST_F(AirReader, ShowsNothingItCannotRead) {
    // the other scale's index, values of the wrong type, no pollen season
    EXPECT_EQ(ReadAir(R"({"current": {"us_aqi": 40, "pm2_5": "5", "pm10": -1, "birch_pollen": 0.2,
        "grass_pollen": null}})", AirIndex::European),
              Fields{});
    // The count says that a "current" object was read, not that it held anything to show. The
    // bodies below have no such object and bring the count back to 0.
    EXPECT_EQ(instance_.airCount, 1u);
    for (const char *body : {"", "[]", R"({"current": 5})", R"({"hourly": {"european_aqi": [1]}})"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(ReadAir(body, AirIndex::European), Fields{});
        EXPECT_EQ(instance_.airCount, 0u);
    }
}

TEST(ServiceReason, IsTheReasonOfAnErrorReply) {
    // Room for 31 characters and the terminating zero, so the last two letters of WeatherVariable
    // are cut off.
    char text[32];
    EXPECT_TRUE(ReadServiceReason(WriteReply(R"({"error": true, "reason": "Cannot initialize WeatherVariable"})").c_str(),
                                  text, sizeof text));
    EXPECT_STREQ(text, "Cannot initialize WeatherVariab"); // cut to the room given
    // Both members are needed in their right types: "error" as the boolean true, not the text
    // "true", and "reason" as a string.
    for (const char *body : {R"({"error": false, "reason": "fine"})", R"({"error": "true", "reason": "x"})",
                             R"({"error": true, "reason": 5})", R"({"error": true})", R"({"reason": "x"})",
                             "Bad Request", ""}) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(ReadServiceReason(WriteReply(body).c_str(), text, sizeof text));
    }
}

TEST(WeatherCodes, HaveTheModulesWords) {
    const std::pair<int32_t, const char *> kWords[] = {
        {0, "clear"},           {1, "mainly clear"},
        {2, "partly cloudy"},   {3, "overcast"},
        {45, "fog"},            {48, "rime fog"},
        {51, "light drizzle"},  {53, "drizzle"},
        {55, "dense drizzle"},  {56, "light freezing drizzle"},
        {57, "freezing drizzle"}, {61, "light rain"},
        {63, "rain"},           {65, "heavy rain"},
        {66, "light freezing rain"}, {67, "freezing rain"},
        {71, "light snow"},     {73, "snow"},
        {75, "heavy snow"},     {77, "snow grains"},
        {80, "light showers"},  {81, "showers"},
        {82, "violent showers"}, {85, "snow showers"},
        {86, "heavy snow showers"}, {95, "thunderstorm"},
        {96, "thunderstorm with hail"}, {99, "thunderstorm with heavy hail"},
    };
    for (const auto &[code, words] : kWords)
        EXPECT_STREQ(WeatherCodeWords(code), words) << code;
    // The known codes have gaps, so a range check could not replace the table: 44 lies just before
    // fog at 45 and is still unknown. The answer is a null pointer and not an empty text, so a
    // caller has to test it before use.
    for (int32_t code : {-1, 4, 44, 50, 60, 70, 79, 90, 98, 100})
        EXPECT_EQ(WeatherCodeWords(code), nullptr) << code;
}

} // namespace
} // namespace meteocast
