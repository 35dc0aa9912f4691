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

struct SettingsCase {
    const char *name;
    Fields settings;
    uint32_t result;
    Fields stored; // what Store writes into an empty list
};

void PrintTo(const SettingsCase &c, std::ostream *out) {
    *out << c.name;
}

const std::string kLongPlace(64, 'x');

const SettingsCase kSettings[] = {
    {"BothCoordinates", {{"latitude", "55.75"}, {"longitude", "37.62"}}, INIT_READY,
     {{"latitude", "55.75"}, {"longitude", "37.62"}, {"days", "3"}}},
    {"WrittenBackInOneForm", {{"latitude", " +55.750000 "}, {"longitude", "-3.7e1"}, {"days", " 7 "}}, INIT_READY,
     {{"latitude", "55.75"}, {"longitude", "-37"}, {"days", "7"}}},
    {"SixDecimalsKept", {{"latitude", "-0.0000004"}, {"longitude", "179.1234567"}}, INIT_READY,
     {{"latitude", "0"}, {"longitude", "179.123457"}, {"days", "3"}}},
    {"TheLimits", {{"latitude", "-90"}, {"longitude", "180"}, {"days", "1"}}, INIT_READY,
     {{"latitude", "-90"}, {"longitude", "180"}, {"days", "1"}}},
    {"PlaceAlone", {{"place", "Moscow"}}, INIT_READY, {{"place", "Moscow"}, {"days", "3"}}},
    {"PlaceBesideCoordinates", {{"place", "Moscow"}, {"latitude", "55.75222"}, {"longitude", "37.61556"}},
     INIT_READY, {{"place", "Moscow"}, {"latitude", "55.75222"}, {"longitude", "37.61556"}, {"days", "3"}}},
    {"PlaceOfSixtyThreeBytes", {{"place", std::string(63, 'x')}}, INIT_READY,
     {{"place", std::string(63, 'x')}, {"days", "3"}}},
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
};

class Settings : public testing::TestWithParam<SettingsCase> {};

TEST_P(Settings, AreReadAndStored) {
    testhost::FieldList settings;
    for (const auto &[key, value] : GetParam().settings)
        settings.set(key, value);
    MeteocastInstance instance{};
    ASSERT_EQ(ReadSettings(settings.handle(), instance), GetParam().result);
    if (GetParam().result != INIT_READY)
        return;
    testhost::FieldList stored;
    StoreSettings(instance, stored.handle());
    EXPECT_EQ(stored.fields(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Meteocast, Settings, testing::ValuesIn(kSettings),
                         [](const testing::TestParamInfo<SettingsCase> &info) { return info.param.name; });

TEST(Addresses, AskTheServiceOverHttps) {
    char forecast[kPrefixSize];
    char place[kPrefixSize];
    MakeAddressPrefixes(forecast, place, nullptr);
    EXPECT_STREQ(forecast, "https://api.open-meteo.com/v1/forecast");
    EXPECT_STREQ(place, "https://geocoding-api.open-meteo.com/v1/search");
    MakeAddressPrefixes(forecast, place, "127.0.0.1:8080");
    EXPECT_STREQ(forecast, "http://127.0.0.1:8080/v1/forecast");
    EXPECT_STREQ(place, "http://127.0.0.1:8080/v1/search");
    MakeAddressPrefixes(forecast, place, "evil.example/x?");
    EXPECT_STREQ(forecast, "https://api.open-meteo.com/v1/forecast");
}

TEST(Addresses, CarryTheCoordinatesAndTheDays) {
    char url[2048];
    ASSERT_EQ(ComposeForecastAddress(url, sizeof url, "http://h/v1/forecast", "55.75", "-37.62", 5), 1u);
    EXPECT_STREQ(url, "http://h/v1/forecast?latitude=55.75&longitude=-37.62"
                      "&current=temperature_2m,apparent_temperature,relative_humidity_2m,weather_code,"
                      "wind_speed_10m,wind_direction_10m,pressure_msl"
                      "&daily=weather_code,temperature_2m_min,temperature_2m_max,precipitation_probability_max"
                      "&timezone=auto&wind_speed_unit=ms&forecast_days=5");
}

TEST(Addresses, EncodeThePlaceName) {
    char url[128];
    ASSERT_EQ(ComposePlaceAddress(url, sizeof url, "http://h/v1/search", "Nizhny Novgorod&x=1"), 1u);
    EXPECT_STREQ(url, "http://h/v1/search?name=Nizhny%20Novgorod%26x%3D1&count=1");
    ASSERT_EQ(ComposePlaceAddress(url, sizeof url, "http://h/v1/search", "Москва"), 1u);
    EXPECT_STREQ(url, "http://h/v1/search?name=%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0&count=1");
}

TEST(Addresses, ThatDoNotFitAreNotMade) {
    char url[48];
    EXPECT_EQ(ComposePlaceAddress(url, sizeof url, "http://h/v1/search", "Москва Москва"), 0u);
    EXPECT_STREQ(url, "");
    EXPECT_EQ(ComposeForecastAddress(url, sizeof url, "http://h/v1/forecast", "55.75", "37.62", 3), 0u);
    EXPECT_STREQ(url, "");
    char exact[sizeof "http://h/v1/search?name=ab&count=1"];
    EXPECT_EQ(ComposePlaceAddress(exact, sizeof exact, "http://h/v1/search", "ab"), 1u);
    EXPECT_EQ(ComposePlaceAddress(exact, sizeof exact, "http://h/v1/search", "abc"), 0u);
}

} // namespace
} // namespace meteocast
