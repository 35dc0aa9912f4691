// The reader on forecasts in the service's compact layout, through
// GetResult, on this machine's clock in UTC: the weather now, the hours,
// the days by their local date, and replies that are cut, empty, of
// another kind or hostile.
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "forecast_reader.h"
#include "loopback_server.h"
#include "metno_instance.h"
#include "metnocast.h"
#include "test_host.h"

namespace {

using testhost::Fields;

// Gives month, day, year with slashes, so the expected dates read 12/25/2026. Fixing the format
// here keeps the results independent of the locale of the machine that runs the tests.
constexpr CountryDate kMonthFirst = {0, "/"};

// The fields that open the result, with no separator before them. The hours and days that follow
// each begin with a {"-", "-"} pair, so the three lists can be joined as they are.
const Fields kNow = {{"Temperature", "-2C"},         {"Feels Like", "-7C"},
                     {"Conditions", "light snow"},   {"Wind", "north-west, 4 m/sec"},
                     {"Humidity", "88%"},            {"Pressure", "1013 hPa, 760 mm Hg"},
                     {"Cloud Cover", "100%"}};

// Two hours, matching the hours = 2 of the one case that uses them. An amount of zero is still
// shown as "0.0 mm", which tells a dry hour apart from one whose amount is not known.
const Fields kHours = {{"-", "-"},
                       {"Time", "12/25/2026 13:00"}, {"Temperature", "-3C"}, {"Conditions", "snow"},
                       {"Precipitation", "0.6 mm"}, {"Wind", "north-west, 4 m/sec"},
                       {"-", "-"},
                       {"Time", "12/25/2026 14:00"}, {"Temperature", "-4C"}, {"Conditions", "overcast"},
                       {"Precipitation", "0.0 mm"}, {"Wind", "west, 5 m/sec"}};

// Midday's weather; each hour's amount counted once: 0.4 + 0.6 + 0.3
// (the six hours from 14:00 cover 18:00), 0.0 + 0.0 + 0.8 + 1.2.
const Fields kDays = {{"-", "-"},
                      {"Time", "12/25/2026"}, {"Temperature", "-5..-2C"}, {"Conditions", "snow"},
                      {"Precipitation", "1.3 mm"},
                      {"-", "-"},
                      {"Time", "12/26/2026"}, {"Temperature", "-9..-4C"}, {"Conditions", "snow showers"},
                      {"Precipitation", "2.0 mm"},
                      {"-", "-"},
                      {"Time", "12/27/2026"}, {"Temperature", "-9..-9C"}, {"Conditions", "fog"},
                      {"Precipitation", "0.0 mm"}};

// Puts the blocks one after another in the order given. That order is part of what is tested,
// since the result is compared as a list: now, then hours, then days.
Fields Join(std::initializer_list<Fields> parts) {
    Fields all;
    for (const Fields &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct ReplyCase {
    const char *name;
    std::string body; // "@file" for a fixture of tests/fixtures/metnocast, "@cut" that fixture cut in half
    // Zero leaves the block of hours out entirely, without a separator, as NowAndDaysOnly expects.
    uint32_t hours;
    // An upper limit, not a promise: with 7 asked for and three days in the fixture, three are
    // shown. With 1, the expected fields are the first five of kDays: the separator, time,
    // temperature, conditions and precipitation.
    uint32_t days;
    // Empty for replies that cannot be read as a forecast: nothing at all is shown then, not even
    // the part before a cut.
    Fields shows;
};

void PrintTo(const ReplyCase &c, std::ostream *out) { *out << c.name; }

class Reply : public testing::TestWithParam<ReplyCase> {
  protected:
    // Runs once, before the first case. The local dates and hours in the expected fields hold only
    // in UTC, and tzset makes the C library take up the changed TZ.
    static void SetUpTestSuite() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // Turns a case's body into a path, since the reader takes a file. "@compact.json" names the
    // fixture metnocast/compact.json directly; other bodies are written out to a file first.
    std::string BodyFile(const std::string &body) {
        if (body.front() == '@' && body != "@cut")
            return loopback::fixturePath("metnocast/" + body.substr(1));
        std::string bytes = body;
        if (body == "@cut") {
            std::string whole = loopback::fixture("metnocast/compact.json");
            // Half of the bytes leaves the JSON without its end, as when a download breaks off.
            // The reader must then give no fields rather than the hours it could already see.
            bytes = whole.substr(0, whole.size() / 2);
        }
        // The same name serves each case, so truncation matters: without it a short body could be
        // followed by the rest of a longer one.
        std::string path = testhost::Host::instance().tempDir() + "/forecast.json";
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before the path is handed to the reader.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }
};

TEST_P(Reply, Shows) {
    const ReplyCase &c = GetParam();
    // Cleared by the braces and filled by hand, without going through Init, so a case can choose
    // hours and days alone. What is not set here is zero.
    metnocast::MetnoInstance instance{};
    instance.hours = c.hours;
    instance.days = c.days;
    // The string that BodyFile returns lives until the end of this full expression, so its c_str()
    // stays valid for the whole call. Storing that pointer for later use would leave it dangling.
    metnocast::ReadForecast(instance, BodyFile(c.body).c_str(), kMonthFirst);
    testhost::FieldList output;
    DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
    // Returns 0 for unusable replies as well: a bad body shows as an empty list of fields, not as
    // an error code. In HostileValues single fields are dropped while the rest of the hour or day
    // stays.
    EXPECT_EQ(metnocast::GetResult(&instance, &prefs, output.handle()), 0u);
    EXPECT_EQ(output.fields(), c.shows);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Reply,
    testing::Values(
        ReplyCase{"NowHoursAndDays", "@compact.json", 2, 3, Join({kNow, kHours, kDays})},
        ReplyCase{"NowAndDaysOnly", "@compact.json", 0, 3, Join({kNow, kDays})},
        ReplyCase{"MoreDaysThanTheReplyHolds", "@compact.json", 0, 7, Join({kNow, kDays})},
        ReplyCase{"OneDay", "@compact.json", 0, 1, Join({kNow, Fields(kDays.begin(), kDays.begin() + 5)})},
        ReplyCase{"HostileValues", "@hostile.json", 1, 2,
                  {{"Conditions", "clear"},
                   {"-", "-"},
                   {"Time", "12/25/2026 14:00"},
                   {"Temperature", "5C"},
                   {"-", "-"},
                   {"Time", "12/25/2026"},
                   {"Temperature", "5..5C"},
                   {"Conditions", "clear"}}},
        ReplyCase{"Cut", "@cut", 2, 3, {}},
        ReplyCase{"Empty", "", 2, 3, {}},
        ReplyCase{"NotJson", "<html>403 Forbidden</html>", 2, 3, {}},
        ReplyCase{"NoTimeseries", "{\"type\":\"Feature\",\"properties\":{\"meta\":{}}}", 2, 3, {}},
        ReplyCase{"EmptyTimeseries", "{\"properties\":{\"timeseries\":[]}}", 2, 3, {}}),
    [](const testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

} // namespace
