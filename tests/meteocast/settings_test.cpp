// The settings an instance accepts, and what Store gives back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "meteocast_state.h"
#include "request_address.h"
#include "settings.h"
#include "test_host.h"

namespace meteocast {
namespace {

using testhost::Fields;

// result is compared in every case, stored only in those that end in INIT_READY. The order of
// stored counts too: place, latitude, longitude, days, hours, air, wind, pressure, with unset ones
// left out.
struct SettingsCase {
    const char *name;
    Fields settings;
    uint32_t result;
    Fields stored; // what Store writes into an empty list
};

void PrintTo(const SettingsCase &c, std::ostream *out) {
    *out << c.name;
}

// One byte more than the longest place accepted, which is 63. It is defined above kSettings
// because that table copies it while being initialised.
const std::string kLongPlace(64, 'x');

// Numbers may have spaces around them, a plus sign or an exponent, and are stored in one form: at
// most six decimals, no trailing zeros and no minus on a zero, so -0.0000004 becomes "0" and
// 179.1234567 becomes "179.123457". Days run from 1 to 7 with 3 as the default, hours from 0 to 48
// with 12. A lone coordinate is refused even beside a place. Names of units and indexes must match
// in case, and an air of "none" is not stored.
const SettingsCase kSettings[] = {
    {"BothCoordinates", {{"latitude", "55.75"}, {"longitude", "37.62"}}, INIT_READY,
     {{"latitude", "55.75"}, {"longitude", "37.62"}, {"days", "3"}, {"hours", "12"}}},
    {"WrittenBackInOneForm", {{"latitude", " +55.750000 "}, {"longitude", "-3.7e1"}, {"days", " 7 "}}, INIT_READY,
     {{"latitude", "55.75"}, {"longitude", "-37"}, {"days", "7"}, {"hours", "12"}}},
    {"SixDecimalsKept", {{"latitude", "-0.0000004"}, {"longitude", "179.1234567"}}, INIT_READY,
     {{"latitude", "0"}, {"longitude", "179.123457"}, {"days", "3"}, {"hours", "12"}}},
    {"TheLimits", {{"latitude", "-90"}, {"longitude", "180"}, {"days", "1"}, {"hours", "12"}}, INIT_READY,
     {{"latitude", "-90"}, {"longitude", "180"}, {"days", "1"}, {"hours", "12"}}},
    {"PlaceAlone", {{"place", "Moscow"}}, INIT_READY, {{"place", "Moscow"}, {"days", "3"}, {"hours", "12"}}},
    {"PlaceBesideCoordinates", {{"place", "Moscow"}, {"latitude", "55.75222"}, {"longitude", "37.61556"}},
     INIT_READY, {{"place", "Moscow"}, {"latitude", "55.75222"}, {"longitude", "37.61556"}, {"days", "3"}, {"hours", "12"}}},
    {"PlaceOfSixtyThreeBytes", {{"place", std::string(63, 'x')}}, INIT_READY,
     {{"place", std::string(63, 'x')}, {"days", "3"}, {"hours", "12"}}},
    {"Nothing", {}, INIT_BAD_SETTINGS, {}},
    {"EmptyValues", {{"latitude", ""}, {"longitude", ""}, {"place", " "}}, INIT_BAD_SETTINGS, {}},
    {"LatitudeAlone", {{"latitude", "55.75"}}, INIT_BAD_SETTINGS, {}},
    {"LongitudeAloneBesideAPlace", {{"longitude", "37.62"}, {"place", "Moscow"}}, INIT_BAD_SETTINGS, {}},
    {"LatitudeOutOfRange", {{"latitude", "123"}, {"longitude", "37.62"}}, INIT_BAD_SETTINGS, {}},
    {"LongitudeOutOfRange", {{"latitude", "55"}, {"longitude", "-180.5"}}, INIT_BAD_SETTINGS, {}},
    {"DecimalComma", {{"latitude", "55,75"}, {"longitude", "37"}}, INIT_BAD_SETTINGS, {}},
    {"TrailingText", {{"latitude", "55.75N"}, {"longitude", "37"}}, INIT_BAD_SETTINGS, {}},
    {"NotANumber", {{"latitude", "nan"}, {"longitude", "37"}}, INIT_BAD_SETTINGS, {}},
    {"Infinite", {{"latitude", "-inf"}, {"longitude", "37"}}, INIT_BAD_SETTINGS, {}},
    {"TwoSigns", {{"latitude", "+-5"}, {"longitude", "37"}}, INIT_BAD_SETTINGS, {}},
    {"PlaceTooLong", {{"place", kLongPlace}}, INIT_BAD_SETTINGS, {}},
    {"NoDays", {{"place", "Oslo"}, {"days", "0"}}, INIT_BAD_SETTINGS, {}},
    {"EightDays", {{"place", "Oslo"}, {"days", "8"}}, INIT_BAD_SETTINGS, {}},
    {"DaysNotANumber", {{"place", "Oslo"}, {"days", "3x"}}, INIT_BAD_SETTINGS, {}},
    {"NegativeDays", {{"place", "Oslo"}, {"days", "-1"}}, INIT_BAD_SETTINGS, {}},
    {"HoursUnitsAndAir",
     {{"place", "Oslo"}, {"hours", " 48 "}, {"air", "eu"}, {"wind", "km/h"}, {"pressure", "inHg"}}, INIT_READY,
     {{"place", "Oslo"}, {"days", "3"}, {"hours", "48"}, {"air", "eu"}, {"wind", "km/h"}, {"pressure", "inHg"}}},
    {"NoHoursUsAirKnotsMmHg",
     {{"place", "Oslo"}, {"hours", "0"}, {"air", "us"}, {"wind", "kn"}, {"pressure", "mmHg"}}, INIT_READY,
     {{"place", "Oslo"}, {"days", "3"}, {"hours", "0"}, {"air", "us"}, {"wind", "kn"}, {"pressure", "mmHg"}}},
    {"NoneIsTheDefault", {{"place", "Oslo"}, {"air", "none"}, {"wind", "m/s"}, {"pressure", "hPa"}}, INIT_READY,
     {{"place", "Oslo"}, {"days", "3"}, {"hours", "12"}, {"wind", "m/s"}, {"pressure", "hPa"}}},
    {"TooManyHours", {{"place", "Oslo"}, {"hours", "49"}}, INIT_BAD_SETTINGS, {}},
    {"UnknownAir", {{"place", "Oslo"}, {"air", "EU"}}, INIT_BAD_SETTINGS, {}},
    {"UnknownWind", {{"place", "Oslo"}, {"wind", "kmh"}}, INIT_BAD_SETTINGS, {}},
    {"UnknownPressure", {{"place", "Oslo"}, {"pressure", "mbar"}}, INIT_BAD_SETTINGS, {}},
};

class Settings : public testing::TestWithParam<SettingsCase> {};

TEST_P(Settings, AreReadAndStored) {
    testhost::FieldList settings;
    for (const auto &[key, value] : GetParam().settings)
        settings.set(key, value);
    MeteocastInstance instance{};
    // The test ends at a wrong result, since what StoreSettings writes says nothing unless the
    // settings were read as expected.
    ASSERT_EQ(ReadSettings(settings.handle(), instance), GetParam().result);
    // Refused settings are done here: nothing is stored from them.
    if (GetParam().result != INIT_READY)
        return;
    // A new list, so it holds just what StoreSettings writes. The defaults must appear in it
    // although the input never named them.
    testhost::FieldList stored;
    StoreSettings(instance, stored.handle());
    EXPECT_EQ(stored.fields(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Meteocast, Settings, testing::ValuesIn(kSettings),
                         [](const testing::TestParamInfo<SettingsCase> &info) { return info.param.name; });

TEST(Addresses, AskTheServiceOverHttps) {
    char forecast[kPrefixSize];
    char place[kPrefixSize];
    char air[kPrefixSize];
    // A null override gives the service's three hosts over HTTPS.
    MakeAddressPrefixes(forecast, place, air, nullptr);
    EXPECT_STREQ(forecast, "https://api.open-meteo.com/v1/forecast");
    EXPECT_STREQ(place, "https://geocoding-api.open-meteo.com/v1/search");
    EXPECT_STREQ(air, "https://air-quality-api.open-meteo.com/v1/air-quality");
    // A host and port replaces all three hosts and switches to plain HTTP, with the paths kept.
    // That lets a server on the same machine answer for the forecast, the place search and the
    // air.
    MakeAddressPrefixes(forecast, place, air, "127.0.0.1:8080");
    EXPECT_STREQ(forecast, "http://127.0.0.1:8080/v1/forecast");
    EXPECT_STREQ(place, "http://127.0.0.1:8080/v1/search");
    EXPECT_STREQ(air, "http://127.0.0.1:8080/v1/air-quality");
    // An override that is not taken brings back the service's own addresses. The buffers still
    // hold the loopback ones at this point, so they have to be written again.
    MakeAddressPrefixes(forecast, place, air, "evil.example/x?");
    EXPECT_STREQ(forecast, "https://api.open-meteo.com/v1/forecast");
    EXPECT_STREQ(air, "https://air-quality-api.open-meteo.com/v1/air-quality");
}

// The literals join without a separator, so each piece but the last ends in its own comma. The
// whole address is compared as text, which fixes the order of the variables.
const char kCurrentPart[] = "&current=temperature_2m,apparent_temperature,relative_humidity_2m,weather_code,"
                            "wind_speed_10m,wind_direction_10m,pressure_msl,wind_gusts_10m,precipitation,uv_index,"
                            "visibility,cloud_cover";
const char kDailyPart[] = "&daily=weather_code,temperature_2m_min,temperature_2m_max,precipitation_probability_max,"
                          "sunrise,sunset,daylight_duration&timezone=auto";

TEST(Addresses, CarryTheCoordinatesDaysHoursAndUnit) {
    char url[2048];
    // The braces hold days, hours and the wind unit. Six hours ask for forecast_hours=7: the
    // service starts with the hour already running, and the reader drops that one because it is
    // not after now.
    ASSERT_EQ(ComposeForecastAddress(url, sizeof url, "http://h/v1/forecast", "55.75", "-37.62", {5, 6, "kmh"}), 1u);
    EXPECT_EQ(std::string(url), std::string("http://h/v1/forecast?latitude=55.75&longitude=-37.62") + kCurrentPart +
                                    "&hourly=temperature_2m,weather_code,precipitation_probability,precipitation,"
                                    "wind_speed_10m,wind_direction_10m&forecast_hours=7" +
                                    kDailyPart + "&forecast_days=5&wind_speed_unit=kmh");
    // No hours: no hourly variables at all.
    ASSERT_EQ(ComposeForecastAddress(url, sizeof url, "http://h/v1/forecast", "1", "2", {1, 0, "ms"}), 1u);
    EXPECT_EQ(std::string(url), std::string("http://h/v1/forecast?latitude=1&longitude=2") + kCurrentPart +
                                    kDailyPart + "&forecast_days=1&wind_speed_unit=ms");
}

TEST(Addresses, AskForTheAirOfTheIndexChosen) {
    char url[512];
    const std::string kRest = ",pm2_5,pm10,ozone,alder_pollen,birch_pollen,grass_pollen,mugwort_pollen,olive_pollen,"
                              "ragweed_pollen&timezone=auto";
    ASSERT_EQ(ComposeAirAddress(url, sizeof url, "http://h/v1/air-quality", "55.75", "37.62", false), 1u);
    EXPECT_EQ(std::string(url), "http://h/v1/air-quality?latitude=55.75&longitude=37.62&current=european_aqi" + kRest);
    ASSERT_EQ(ComposeAirAddress(url, sizeof url, "http://h/v1/air-quality", "40.7", "-74", true), 1u);
    EXPECT_EQ(std::string(url), "http://h/v1/air-quality?latitude=40.7&longitude=-74&current=us_aqi" + kRest);
    // Too short for the address. The call returns 0 and leaves an empty text, so half an address
    // is never passed on.
    char small[64];
    EXPECT_EQ(ComposeAirAddress(small, sizeof small, "http://h/v1/air-quality", "55.75", "37.62", false), 0u);
    EXPECT_STREQ(small, "");
}

TEST(Addresses, EncodeThePlaceName) {
    char url[128];
    // The & and = of the name are encoded, so they stay inside the value of "name" and do not
    // start a parameter x. A space becomes %20, not a plus sign.
    ASSERT_EQ(ComposePlaceAddress(url, sizeof url, "http://h/v1/search", "Nizhny Novgorod&x=1"), 1u);
    EXPECT_STREQ(url, "http://h/v1/search?name=Nizhny%20Novgorod%26x%3D1&count=1");
    // Encoding works on UTF-8 bytes, not letters: six Cyrillic letters of two bytes make twelve
    // groups of three characters.
    ASSERT_EQ(ComposePlaceAddress(url, sizeof url, "http://h/v1/search", "Москва"), 1u);
    EXPECT_STREQ(url, "http://h/v1/search?name=%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0&count=1");
}

TEST(Addresses, ThatDoNotFitAreNotMade) {
    char url[48];
    EXPECT_EQ(ComposePlaceAddress(url, sizeof url, "http://h/v1/search", "Москва Москва"), 0u);
    EXPECT_STREQ(url, "");
    EXPECT_EQ(ComposeForecastAddress(url, sizeof url, "http://h/v1/forecast", "55.75", "37.62", {3, 12, "ms"}), 0u);
    EXPECT_STREQ(url, "");
    // sizeof counts the terminating zero, so the address for "ab" fits to the last byte and "abc"
    // is one too long.
    char exact[sizeof "http://h/v1/search?name=ab&count=1"];
    EXPECT_EQ(ComposePlaceAddress(exact, sizeof exact, "http://h/v1/search", "ab"), 1u);
    EXPECT_EQ(ComposePlaceAddress(exact, sizeof exact, "http://h/v1/search", "abc"), 0u);
}

} // namespace
} // namespace meteocast
