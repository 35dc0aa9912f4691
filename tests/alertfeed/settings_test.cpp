// The settings an instance accepts, what Store gives back, the addresses
// and the User-Agent they make.
#include <string>

#include <gtest/gtest.h>

#include "alertfeed_state.h"
#include "request_address.h"
#include "settings.h"
#include "test_host.h"

namespace alertfeed {
namespace {

using testhost::Fields;

// One row of the table: the settings go in, and the result, the stored form and the address must
// come out. For a refused row only the result is compared.
struct SettingsCase {
    const char *name;
    Fields settings;
    uint32_t result;
    Fields stored; // what Store writes into an empty list
    // Left empty in rows that are refused, and in the one whose place has no coordinates yet.
    const char *address = ""; // with the services' own hosts
};

// Lets GoogleTest name a failing row instead of printing its bytes.
void PrintTo(const SettingsCase &c, std::ostream *out) {
    *out << c.name;
}

// Accepted values are stored tidied: " -105.27 " loses its spaces and Germany becomes germany. A
// latitude of 40.0154321 is stored with six decimals as 40.015432, but asked for with four as
// 40.0154. The country becomes part of the address, so a slash or a question mark in it is
// refused, and the contact goes into a request header, so a line break is refused too. A place of
// 64 characters and a region of 128 are too long.
const SettingsCase kSettings[] = {
    {"NwsPoint", {{"source", "nws"}, {"latitude", "40.015"}, {"longitude", " -105.27 "}}, INIT_READY,
     {{"source", "nws"}, {"latitude", "40.015"}, {"longitude", "-105.27"}},
     "https://api.weather.gov/alerts/active?point=40.015,-105.27"},
    {"NwsPointToFourDecimals", {{"source", "nws"}, {"latitude", "40.0154321"}, {"longitude", "-105.27"}},
     INIT_READY, {{"source", "nws"}, {"latitude", "40.015432"}, {"longitude", "-105.27"}},
     "https://api.weather.gov/alerts/active?point=40.0154,-105.27"},
    {"MeteoAlarmRegion",
     {{"source", "meteoalarm"}, {"country", "Germany"}, {"region", " Kreis Ahrweiler "}, {"language", "en"},
      {"contact", "me@example.org"}},
     INIT_READY,
     {{"source", "meteoalarm"}, {"country", "germany"}, {"region", "Kreis Ahrweiler"}, {"language", "en"},
      {"contact", "me@example.org"}},
     "https://feeds.meteoalarm.org/api/v1/warnings/feeds-germany"},
    {"MeteoAlarmTwoWordCountry", {{"source", "meteoalarm"}, {"country", "united-kingdom"}, {"region", "UK001"}},
     INIT_READY, {{"source", "meteoalarm"}, {"country", "united-kingdom"}, {"region", "UK001"}},
     "https://feeds.meteoalarm.org/api/v1/warnings/feeds-united-kingdom"},
    {"NwsPlace", {{"source", "nws"}, {"place", " Boulder "}}, INIT_READY, {{"source", "nws"}, {"place", "Boulder"}},
     ""},
    {"NwsPlaceTooLong", {{"source", "nws"}, {"place", std::string(64, 'x')}}, INIT_BAD_SETTINGS, {}},
    {"NwsPlaceWithOneCoordinate", {{"source", "nws"}, {"place", "Boulder"}, {"latitude", "40"}}, INIT_BAD_SETTINGS,
     {}},
    {"NoSource", {{"latitude", "40"}, {"longitude", "-105"}}, INIT_BAD_SETTINGS, {}},
    {"UnknownSource", {{"source", "dwd"}, {"latitude", "40"}, {"longitude", "-105"}}, INIT_BAD_SETTINGS, {}},
    {"NwsWithoutLongitude", {{"source", "nws"}, {"latitude", "40"}}, INIT_BAD_SETTINGS, {}},
    {"NwsLatitudeOutOfRange", {{"source", "nws"}, {"latitude", "91"}, {"longitude", "0"}}, INIT_BAD_SETTINGS, {}},
    {"NwsWithARegionOnly", {{"source", "nws"}, {"region", "DE413"}}, INIT_BAD_SETTINGS, {}},
    {"MeteoAlarmWithoutRegion", {{"source", "meteoalarm"}, {"country", "germany"}}, INIT_BAD_SETTINGS, {}},
    {"MeteoAlarmWithoutCountry", {{"source", "meteoalarm"}, {"region", "DE413"}}, INIT_BAD_SETTINGS, {}},
    {"CountryWithAPath", {{"source", "meteoalarm"}, {"country", "../x"}, {"region", "DE413"}}, INIT_BAD_SETTINGS, {}},
    {"CountryWithAQuery", {{"source", "meteoalarm"}, {"country", "de?x=1"}, {"region", "DE413"}},
     INIT_BAD_SETTINGS, {}},
    {"RegionTooLong", {{"source", "meteoalarm"}, {"country", "germany"}, {"region", std::string(128, 'x')}},
     INIT_BAD_SETTINGS, {}},
    {"LanguageNotATag", {{"source", "meteoalarm"}, {"country", "germany"}, {"region", "x"}, {"language", "e n"}},
     INIT_BAD_SETTINGS, {}},
    {"ContactWithALineBreak",
     {{"source", "nws"}, {"latitude", "1"}, {"longitude", "1"}, {"contact", "a@b\r\nX-Evil: 1"}},
     INIT_BAD_SETTINGS, {}},
    {"ContactWithAParenthesis", {{"source", "nws"}, {"latitude", "1"}, {"longitude", "1"}, {"contact", "a)b"}},
     INIT_BAD_SETTINGS, {}},
};

class Settings : public testing::TestWithParam<SettingsCase> {};

// Follows a row in the order an instance would: read the settings, store them again, then make the
// address from them.
TEST_P(Settings, AreReadStoredAndAsked) {
    testhost::FieldList settings;
    for (const auto &[key, value] : GetParam().settings)
        settings.set(key, value);
    AlertfeedInstance instance{};
    ASSERT_EQ(ReadSettings(settings.handle(), instance), GetParam().result);
    // A refused row ends here, as there is no valid instance to store or to make an address from.
    if (GetParam().result != INIT_READY)
        return;
    testhost::FieldList stored;
    // The list starts empty, so the comparison also catches a setting that is stored without
    // having been given.
    StoreSettings(instance, stored.handle());
    EXPECT_EQ(stored.fields(), GetParam().stored);
    ModuleState state{};
    // Fills the prefixes that the address below starts with, so it has to come first. The null
    // stands for no override and selects the services' own hosts.
    MakeAddressPrefixes(state, nullptr);
    char url[512];
    // The expected result follows from the row: 1 when it names an address, 0 when it does not.
    // Even then the buffer must hold an empty string, which the next check reads.
    ASSERT_EQ(ComposeAlertAddress(url, sizeof url, state, instance), GetParam().address[0] != '\0' ? 1u : 0u);
    EXPECT_STREQ(url, GetParam().address); // a place not yet looked up asks nothing
}

INSTANTIATE_TEST_SUITE_P(Alertfeed, Settings, testing::ValuesIn(kSettings),
                         [](const testing::TestParamInfo<SettingsCase> &info) { return info.param.name; });

TEST(Addresses, TheOverrideTakesBothServicesOverHttp) {
    ModuleState state{};
    // One host stands in for both services while each keeps its own path, so a single local server
    // can answer for either. The scheme changes from https to http.
    MakeAddressPrefixes(state, "127.0.0.1:8080");
    EXPECT_STREQ(state.nwsPrefix, "http://127.0.0.1:8080/alerts/active");
    EXPECT_STREQ(state.meteoAlarmPrefix, "http://127.0.0.1:8080/api/v1/warnings/feeds-");
    // This is more than a host and a port, so it is ignored. The prefixes set by the call before
    // are replaced as well, not left in place.
    MakeAddressPrefixes(state, "evil/path?");
    EXPECT_STREQ(state.nwsPrefix, "https://api.weather.gov/alerts/active");
}

TEST(UserAgent, NamesTheApplicationAndTheContact) {
    char agent[kUserAgentSize];
    FormatUserAgent("", agent, sizeof agent);
    EXPECT_STREQ(agent, "alertfeed/0.1.1 (Morvane weather plug-ins for infohost)");
    // The contact goes inside the parentheses after a semicolon, which is why the settings refuse
    // a contact with a parenthesis of its own: it would end the remark too early.
    FormatUserAgent("me@example.org", agent, sizeof agent);
    EXPECT_STREQ(agent, "alertfeed/0.1.1 (Morvane weather plug-ins for infohost; me@example.org)");
}

} // namespace
} // namespace alertfeed
