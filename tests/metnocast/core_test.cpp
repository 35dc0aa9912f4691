// metnocast's pieces: its symbols as meteocast's words, the HTTP dates of
// Expires and Date, and the settings.
#include <cstring>
#include <ctime>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "http_date.h"
#include "metnocast.h"
#include "settings.h"
#include "symbol_words.h"
#include "test_host.h"
#include "weather_code_words.h"

namespace {

// Each row is judged by comparing two modules' output: SymbolWords for the symbol against
// WeatherCodeWords for the code, so a wording changed in one place only breaks this test. Literal
// words stand in only where no code is given, as for sleet.
TEST(SymbolWords, AreMeteocastsWordsForTheSameWeather) {
    struct Case {
        // Rows mix symbols with and without a _day, _night or _polartwilight ending. The ending
        // must not alter the words, but it has to be a single one after a real name: "_day" alone
        // and "cloudy_day_night" are both unknown.
        const char *symbol;
        // Zero is a real code (clearsky_day), so the marker for "no code" has to be negative, and
        // the check below has to be >= 0 rather than a test for non-zero.
        int wmo;             // the code whose words meteocast shows, or -1
        const char *words;   // when wmo is -1 (nullptr: unknown)
    } cases[] = {
        {"clearsky_day", 0, nullptr},      {"fair_night", 1, nullptr},
        {"partlycloudy_polartwilight", 2, nullptr}, {"cloudy", 3, nullptr},
        {"fog", 45, nullptr},              {"lightrain", 61, nullptr},
        {"heavyrain", 65, nullptr},        {"rainshowers_day", 81, nullptr},
        {"lightsnow", 71, nullptr},        {"heavysnowshowers_night", 86, nullptr},
        {"rainandthunder", 95, nullptr},   {"lightssnowshowersandthunder_day", 95, nullptr},
        {"sleet", -1, "sleet"},            {"lightsleetshowers_day", -1, "sleet showers"},
        {"snowy", -1, nullptr},            {"_day", -1, nullptr},
        {"", -1, nullptr},                 {"cloudy_day_night", -1, nullptr},
    };
    for (const Case &c : cases) {
        const char *words = metnocast::SymbolWords(c.symbol);
        // For "fog" the code is 45, so the expected text is whatever WeatherCodeWords(45) gives.
        // For "sleet" the code is -1 and the literal "sleet" is used. For "snowy" the code is -1
        // and the words are null, so null is expected.
        const char *expected = c.wmo >= 0 ? WeatherCodeWords(c.wmo) : c.words;
        // A null expectation means the symbol must be unknown. It gets a comparison of pointers,
        // while real words are compared by content, since the two functions need not return the
        // same pointer.
        if (expected == nullptr)
            EXPECT_EQ(words, nullptr) << c.symbol;
        else
            EXPECT_STREQ(words, expected) << c.symbol;
    }
}

TEST(HttpDate, ReadsTheOneFormAndNothingElse) {
    std::time_t time = 0;
    ASSERT_TRUE(metnocast::ReadHttpDate("Fri, 25 Dec 2026 12:30:05 GMT", &time));
    // 25 December 2026 begins at 1798156800, and 12:30:05 adds 45005 seconds, which gives
    // 1798201805. The value is fixed UTC and does not depend on the machine's time zone.
    EXPECT_EQ(time, 1798201805);
    // Each string departs from the good one in one respect: nothing at all, another zone, the
    // older dashed form, an unknown month, day 32, hour 24, a trailing blank, and a day of one
    // digit. A reader that skipped blanks or stopped at the first match would let some of them
    // through.
    for (const char *bad : {"", "Fri, 25 Dec 2026 12:30:05 UTC", "Friday, 25-Dec-26 12:30:05 GMT",
                            "Fri, 25 Dex 2026 12:30:05 GMT", "Fri, 32 Dec 2026 12:30:05 GMT",
                            "Fri, 25 Dec 2026 24:30:05 GMT", "Fri, 25 Dec 2026 12:30:05 GMT ", "Fri, 5 Dec 2026 12:30:05 GMT"}) {
        // Any value that a failed read would not plausibly write will do. Finding 7 again shows
        // that the output is left alone on failure, so a caller's earlier value survives a bad
        // header.
        std::time_t untouched = 7;
        EXPECT_FALSE(metnocast::ReadHttpDate(bad, &untouched)) << bad;
        EXPECT_EQ(untouched, 7) << bad;
    }
}

TEST(HttpDate, FreshForTheServersOwnSpan) {
    // Expires comes first and Date second. Both are the server's times, so 12:30:05 less 12:00:05
    // is 1800 seconds, or 1800000 ms, whatever the local clock says.
    EXPECT_EQ(metnocast::FreshForMs("Fri, 25 Dec 2026 12:30:05 GMT", "Fri, 25 Dec 2026 12:00:05 GMT"), 1800000u);
    // Expires lies half an hour before Date. The span is clamped to 0; in unsigned arithmetic a
    // negative difference would otherwise turn into a very long one.
    EXPECT_EQ(metnocast::FreshForMs("Fri, 25 Dec 2026 11:30:05 GMT", "Fri, 25 Dec 2026 12:00:05 GMT"), 0u);
    // A full day between the two headers is more than the limit, so the result is exactly
    // kLongestFreshMs and not 86400000.
    EXPECT_EQ(metnocast::FreshForMs("Sat, 26 Dec 2026 12:00:05 GMT", "Fri, 25 Dec 2026 12:00:05 GMT"),
              metnocast::kLongestFreshMs);
    // An Expires that is no date, such as the plain "0", counts as already expired. The next line
    // holds the same for a missing Date, without which no span can be worked out.
    EXPECT_EQ(metnocast::FreshForMs("0", "Fri, 25 Dec 2026 12:00:05 GMT"), 0u);
    EXPECT_EQ(metnocast::FreshForMs("Fri, 25 Dec 2026 12:30:05 GMT", ""), 0u);
}

// One row of the settings table: what the host hands over, what Init must answer and, if it
// accepts, what Store writes back and which User-Agent results. Rows that are refused leave the
// last two empty, and they are not looked at.
struct SettingsCase {
    const char *name;
    testhost::Fields given;
    uint32_t init;
    // Compared as a whole list, so the order of the keys counts too: latitude, longitude, days,
    // hours, then contact. Keys left out of the given settings come back with their defaults (days
    // 3, hours 0), while a contact that was not given is not written.
    testhost::Fields stored;
    const char *userAgent;
};

// GoogleTest finds this overload by argument type and prints the row's name in failure messages
// instead of a dump of the struct's bytes.
void PrintTo(const SettingsCase &c, std::ostream *out) { *out << c.name; }

class Settings : public testing::TestWithParam<SettingsCase> {};

TEST_P(Settings, RoundTrip) {
    const SettingsCase &c = GetParam();
    testhost::FieldList settings;
    // Keys go in one by one, as a host would supply them, so a row can leave a key out altogether.
    // NoLongitude relies on that.
    for (const auto &[key, value] : c.given)
        settings.set(key, value);
    metnocast::MetnoInstance instance;
    // Init therefore has to set each member it or a later call reads. A member it forgets would
    // hold 0xAB bytes here and show up in the stored fields or the agent.
    std::memset(&instance, 0xAB, sizeof instance); // the host's block is not cleared
    ASSERT_EQ(metnocast::Init(settings.handle(), &instance), c.init);
    // A refused instance is neither stored nor passed to Done. The accepted ranges show in the
    // rows: days 7 passes while 0 and 8 fail, and hours 48 passes while 49 fails.
    if (c.init != INIT_READY)
        return;
    testhost::FieldList stored;
    EXPECT_EQ(metnocast::Store(&instance, stored.handle()), 0u);
    // Coordinates come back rounded to four decimals, not cut: " 59.913868 " loses its blanks and
    // becomes 59.9139, and -10.752245 becomes -10.7522.
    EXPECT_EQ(stored.fields(), c.stored);
    // The fixed part "infohost-metnocast/0.1.1 (" takes 26 characters. A contact of 127, one less
    // than the length the table shows refused, would need 26 + 127 + 1 and the ending zero, 155
    // bytes in all, so 192 leaves room.
    char agent[192];
    metnocast::ComposeUserAgent(instance, agent, sizeof agent);
    // The contact stands inside the parentheses of a User-Agent comment, which is why "a) b" must
    // be refused by Init: its bracket would end the comment early.
    EXPECT_STREQ(agent, c.userAgent);
    metnocast::Done(&instance);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Settings,
    testing::Values(
        SettingsCase{"Defaults", {{"latitude", "59.91"}, {"longitude", "10.75"}}, INIT_READY,
                     {{"latitude", "59.91"}, {"longitude", "10.75"}, {"days", "3"}, {"hours", "0"}},
                     "infohost-metnocast/0.1.1 (infohost-weather-plugins)"},
        SettingsCase{"FourDecimalsAtMost",
                     {{"latitude", " 59.913868 "}, {"longitude", "-10.752245"}, {"days", "7"}, {"hours", "48"},
                      {"contact", "me@example.org"}},
                     INIT_READY,
                     {{"latitude", "59.9139"}, {"longitude", "-10.7522"}, {"days", "7"}, {"hours", "48"},
                      {"contact", "me@example.org"}},
                     "infohost-metnocast/0.1.1 (me@example.org)"},
        SettingsCase{"NoLongitude", {{"latitude", "59.91"}}, INIT_BAD_SETTINGS, {}, ""},
        SettingsCase{"LatitudeBeyond", {{"latitude", "91"}, {"longitude", "10"}}, INIT_BAD_SETTINGS, {}, ""},
        SettingsCase{"NotANumber", {{"latitude", "nan"}, {"longitude", "10"}}, INIT_BAD_SETTINGS, {}, ""},
        SettingsCase{"DaysBeyond", {{"latitude", "1"}, {"longitude", "1"}, {"days", "8"}}, INIT_BAD_SETTINGS, {}, ""},
        SettingsCase{"NoDays", {{"latitude", "1"}, {"longitude", "1"}, {"days", "0"}}, INIT_BAD_SETTINGS, {}, ""},
        SettingsCase{"HoursBeyond", {{"latitude", "1"}, {"longitude", "1"}, {"hours", "49"}}, INIT_BAD_SETTINGS, {},
                     ""},
        SettingsCase{"ContactClosesTheComment", {{"latitude", "1"}, {"longitude", "1"}, {"contact", "a) b"}},
                     INIT_BAD_SETTINGS, {}, ""},
        SettingsCase{"ContactNotAscii", {{"latitude", "1"}, {"longitude", "1"}, {"contact", "mé@example.org"}},
                     INIT_BAD_SETTINGS, {}, ""},
        SettingsCase{"ContactTooLong",
                     {{"latitude", "1"}, {"longitude", "1"}, {"contact", std::string(128, 'a')}}, INIT_BAD_SETTINGS,
                     {}, ""}),
    [](const testing::TestParamInfo<SettingsCase> &info) { return std::string(info.param.name); });

} // namespace
