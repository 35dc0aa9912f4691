// infohost --demo --once: the bundled configuration, one instance of each
// module, answered by the embedded server from the bundled documents.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host_process.h"

namespace {

// A user's overrides and proxy must not reach the demo: both point nowhere.
const std::vector<std::string> kHostileEnvironment = {
    "SIXCAST_HOST=127.0.0.1:1", "DAYCAST_HOST=127.0.0.1:1", "RATEFEED_HOST=127.0.0.1:1",
    "OBSFEED_HOST=127.0.0.1:1", "METEOCAST_HOST=127.0.0.1:1", "ALERTFEED_HOST=127.0.0.1:1", "ECBRATES_HOST=127.0.0.1:1",
    "METARFEED_HOST=127.0.0.1:1", "METNOCAST_HOST=127.0.0.1:1", "http_proxy=http://127.0.0.1:1",
    "https_proxy=http://127.0.0.1:1", "no_proxy=*", "LANGUAGE=", "LC_ALL=C.UTF-8"};

// Each pattern is searched for on its own, so this test does not check the order of the sections;
// the JSON test does that. In the patterns " +" accepts any number of blanks before a value, so
// column widths may change, and "+-5C" means blanks followed by -5C.
TEST(DemoRun, ShowsEveryModuleAsText) {
    HostRun run = RunInfohost({"--demo", "--once"}, kHostileEnvironment);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    for (const char *line : {"moscow \\(sixcast\\)\n", "  Pressure: +748 mm Hg\n", "moscow-week \\(daycast\\)\n",
                             "  Falls: +Partly Cloudy\n", "rates \\(ratefeed\\)\n", "  US Dollar: +USD 78,7384 rub\n",
                             "sheremetyevo \\(obsfeed\\)\n", "  Temperature: +-5C\n", "moscow-now \\(meteocast\\)\n",
                             "  Conditions: +snow\n", "  Temperature: +-8..-2C\n",
                             "boulder-warnings \\(alertfeed\\)\n", "  Event: +Winter Storm Warning\n",
                             "ahrweiler-warnings \\(alertfeed\\)\n", "  Event: +black ice\n", "euro \\(ecbrates\\)\n",
                             "  US Dollar: +USD 0.9617 EUR\n", "  Date: +12/24/2026\n", "airports \\(metarfeed\\)\n",
                             "  Weather: +light snow\n", "  Station: +ULLI, St Petersburg/Pulkovo, SP, RU\n",
                             "oslo \\(metnocast\\)\n", "  Cloud Cover: +100%\n"})
        EXPECT_TRUE(std::regex_search(run.out, std::regex(line))) << line << " not in\n" << run.out;
}

TEST(DemoRun, ShowsEveryModuleAsJson) {
    HostRun run = RunInfohost({"--demo", "--once", "--format", "json"}, kHostileEnvironment);
    // The exit code comes first: after a failed run the missing lines below would only hide the
    // cause.
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    std::vector<std::string> modules;
    std::size_t start = 0;
    // The output is one JSON object to a line, so each line is parsed by itself.
    while (start < run.out.size()) {
        std::size_t end = run.out.find('\n', start);
        // Without a final line break end is npos; the length is then far too large, and substr
        // cuts it to what is left. The last argument turns exceptions off, so bad text gives a
        // discarded value, which is tested before any key is read.
        nlohmann::json object = nlohmann::json::parse(run.out.substr(start, end - start), nullptr, false);
        ASSERT_FALSE(object.is_discarded()) << run.out;
        // The demo's warnings hold a severe one in each source.
        EXPECT_EQ(object["status"], object["module"] == "alertfeed" ? "alert" : "ok") << object.dump();
        EXPECT_FALSE(object["fields"].empty()) << object.dump();
        modules.push_back(object["module"]);
        // Steps over the line break, or to the end of the output when there was none, which ends
        // the loop.
        start = end == std::string::npos ? run.out.size() : end + 1;
    }
    // Ten objects from nine modules, in the order of the configuration: alertfeed is there twice
    // because two instances use it.
    EXPECT_EQ(modules, (std::vector<std::string>{"sixcast", "daycast", "ratefeed", "obsfeed", "meteocast", "alertfeed",
                                                 "alertfeed", "ecbrates", "metarfeed", "metnocast"}));
}

TEST(DemoRun, RefusesAModuleOrAConfiguration) {
    EXPECT_EQ(RunInfohost({"--demo", "--once", "sixcast", "rp5.id=7285"}, kHostileEnvironment).exitCode, 2);
    // /dev/null can be opened, so the refusal is not about a missing file: --demo brings its own
    // configuration and takes no second one.
    EXPECT_EQ(RunInfohost({"--demo", "--once", "--config", "/dev/null"}, kHostileEnvironment).exitCode, 2);
}

} // namespace
