// alertfeed.so driven by build/bin/infohost, the replies served by the
// loopback server that ALERTFEED_HOST names: the steps, the one field of
// none in force, the refusal's own reason, and the status alert in the bar
// formats.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "loopback_server.h"

namespace {

std::string Ok(const std::string &fixture) {
    return loopback::response(200, "OK", loopback::fixture(fixture));
}

// The port is read from the running server, so the server must exist before the host starts. The
// fixed locale keeps expected text such as 12/25/2026 independent of the machine's own settings.
std::vector<std::string> Env(const loopback::Server &server) {
    return {"ALERTFEED_HOST=127.0.0.1:" + std::to_string(server.port()), "LC_ALL=C.UTF-8", "LANGUAGE="};
}

// The module's name comes first and its settings follow. Tests put host options such as --once in
// front of this list through Args.
const std::vector<std::string> kNws = {"alertfeed", "source=nws", "latitude=40.015", "longitude=-105.27"};

// Appends rest to a copy of first, so a shared list such as kNws stays unchanged and the order on
// the command line is the order of the arguments.
std::vector<std::string> Args(std::vector<std::string> first, const std::vector<std::string> &rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

TEST(AlertfeedInfohost, NwsPointWithTwoWarnings) {
    loopback::Server server{loopback::Script{loopback::Step::send(Ok("alertfeed/nws_two.json"))}};

    HostRun run = RunInfohost(Args({"--once"}, Args(kNws, {"contact=me@example.org"})), Env(server));

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Leading spaces and line ends belong to the match, so the fields must stand together in this
    // order. The host runs without a test clock; the end in 2036 keeps the warning in force.
    std::size_t storm = run.out.find("  Event:       Winter Storm Warning\n  Severity:    severe\n"
                                     "  Area:        Boulder County\n  From:        12/25/2026 00:00\n"
                                     "  Until:       12/26/2036 18:00\n  Headline:    Winter Storm Warning issued");
    std::size_t advisory = run.out.find("  Event:       Winter Weather Advisory\n  Severity:    moderate\n");
    // Both positions are checked before they are compared: npos is the largest value, so a missing
    // advisory alone would still pass the order check.
    EXPECT_NE(storm, std::string::npos) << run.out;
    EXPECT_NE(advisory, std::string::npos) << run.out;
    EXPECT_LT(storm, advisory);
    std::vector<std::string> requests = server.requests();
    // An assertion, because the lines below index the first request and must not run on an empty
    // list.
    ASSERT_EQ(requests.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the request begins with this text.
    EXPECT_EQ(requests[0].rfind("GET /alerts/active?point=40.015,-105.27 HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("\r\nAccept: application/geo+json\r\n"), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("\r\nUser-Agent: alertfeed/0.1.1 (Morvane weather plug-ins for infohost; "
                               "me@example.org)\r\n"),
              std::string::npos)
        << requests[0];
}

TEST(AlertfeedInfohost, LooksUpThePlaceAndStoresItsCoordinates) {
    const std::string place = R"({"results": [{"name": "Boulder", "latitude": 40.01499, "longitude": -105.27055}]})";
    // One script for each request: the first reply answers the search for the place, the second
    // the question for warnings at the coordinates found.
    loopback::Server server{std::vector<loopback::Script>{{loopback::Step::send(loopback::response(200, "OK", place))},
                                                          {loopback::Step::send(Ok("alertfeed/nws_none.json"))}}};

    HostRun run = RunInfohost({"--once", "alertfeed", "source=nws", "place=Boulder", "--store"}, Env(server));

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Warnings: none in force\n"), std::string::npos) << run.out;
    // What is stored keeps the place and adds the coordinates with all five decimals of the reply.
    // The request below rounds them to four: 40.01499 becomes 40.015 and -105.27055 becomes
    // -105.2706.
    EXPECT_NE(run.out.find("place = Boulder\nlatitude = 40.01499\nlongitude = -105.27055\n"), std::string::npos)
        << run.out;
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind("GET /v1/search?name=Boulder&count=1 HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_EQ(requests[1].rfind("GET /alerts/active?point=40.015,-105.2706 HTTP/1.1\r\n", 0), 0u) << requests[1];
}

TEST(AlertfeedInfohost, APlaceTheServiceDoesNotKnow) {
    // The service answers with success but without results, so the failure has to come from
    // reading the reply. No second reply is scripted, as there are no coordinates to ask about.
    loopback::Server server{loopback::Script{loopback::Step::send(loopback::response(200, "OK", "{}"))}};
    HostRun run = RunInfohost({"--once", "alertfeed", "source=nws", "place=Nowhere"}, Env(server));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.out.find("Place not found"), std::string::npos) << run.out;
}

TEST(AlertfeedInfohost, MeteoAlarmFeedFilteredToTheRegion) {
    loopback::Server server{loopback::Script{loopback::Step::send(Ok("alertfeed/meteoalarm_germany.json"))}};

    HostRun run = RunInfohost({"--once", "--format", "json", "alertfeed", "source=meteoalarm", "country=germany",
                               "region=Stadt Hamburg"},
                              Env(server));

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The feed covers the whole country: the request names only Germany, and the region is applied
    // to the reply afterwards. The two texts that must be absent belong to warnings for another
    // region in the same document.
    EXPECT_NE(run.out.find("STURMBÖEN"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("GLÄTTE"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("ORKANARTIGE"), std::string::npos) << run.out;
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /api/v1/warnings/feeds-germany HTTP/1.1\r\n", 0), 0u) << requests[0];
}

TEST(AlertfeedInfohost, NoneInForceIsOkWithOneField) {
    loopback::Server server{loopback::Script{loopback::Step::send(Ok("alertfeed/nws_none.json"))}};

    HostRun run = RunInfohost(Args({"--once", "--format", "waybar"}, kNws), Env(server));

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"text\":\"none in force\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"class\":[\"ok\"]"), std::string::npos) << run.out;
}

TEST(AlertfeedInfohost, TheServicesReasonForARefusal) {
    // The status is 400, yet the body still has to be read, since the reason shown to the user is
    // inside it.
    loopback::Server server{loopback::Script{loopback::Step::send(
        loopback::response(400, "Bad Request", loopback::fixture("alertfeed/nws_problem.json")))}};

    HostRun run = RunInfohost(Args({"--once"}, kNws), Env(server));

    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.out.find("does not appear to be a valid coordinate"), std::string::npos) << run.out;
}

TEST(AlertfeedInfohost, RefusesAPointWithoutItsLongitude) {
    // No server is started, because half a pair of coordinates is refused while the settings are
    // read, before there is anything to ask.
    HostRun run = RunInfohost({"--once", "alertfeed", "source=nws", "latitude=40"}, {"ALERTFEED_HOST=127.0.0.1:1"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
}

// An extreme warning makes the instance alert in each bar's own way.
struct BarCase {
    // Also the last part of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    std::vector<std::string> format;
    std::vector<std::string> expected; // each in the output
};

// GoogleTest finds this through the parameter's namespace and prints the name; without it a
// failing case would be shown as raw bytes.
void PrintTo(const BarCase &c, std::ostream *out) {
    *out << c.name;
}

class AlertStatus : public testing::TestWithParam<BarCase> {};

TEST_P(AlertStatus, ShowsInTheBar) {
    loopback::Server server{loopback::Script{loopback::Step::send(Ok("alertfeed/nws_extreme.json"))}};
    // The instance name selects the section of the configuration file written below, which holds
    // the module and its settings instead of the command line.
    std::vector<std::string> args = Args(Args({"--once"}, GetParam().format), Args({"--instance", "miami"}, {}));
    // A folder of the case's own: ctest runs the cases side by side.
    char folder[] = "/tmp/alertfeed-status-XXXXXX";
    // mkdtemp replaces the six X's in the array itself, so the path of the file can only be built
    // after this call.
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string config = std::string(folder) + "/config.ini";
    {
        FILE *file = std::fopen(config.c_str(), "w");
        ASSERT_NE(file, nullptr);
        // The section's name is the instance's name, which comes back in the output: Waybar's
        // second class is miami-alert.
        std::fputs("[miami]\nmodule = alertfeed\nsource = nws\nlatitude = 25.76\nlongitude = -80.19\n", file);
        // Closing writes out the buffered text; the host reads the file as another process and
        // must find it complete.
        std::fclose(file);
    }
    args = Args({"--config", config}, args);

    HostRun run = RunInfohost(args, Env(server));
    // The output is already held in run, so the files can go before the checks. The file goes
    // first because rmdir removes only an empty folder.
    std::remove(config.c_str());
    rmdir(folder);

    for (const std::string &expected : GetParam().expected)
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << " in\n" << run.out;
}

// The same red, #ff6b6b, marks the alert in three of the formats: as a field for i3bar, as tags
// around the text for Polybar, and on a line of its own for i3blocks. Waybar and JSON get a word
// instead.
const BarCase kBars[] = {
    {"Waybar", {"--format", "waybar"}, {"\"alt\":\"alert\"", "\"class\":[\"alert\",\"miami-alert\"]"}},
    {"I3bar", {"--format", "i3bar"}, {"\"color\":\"#ff6b6b\"", "\"urgent\":true"}},
    {"Polybar", {"--format", "polybar"}, {"%{F#ff6b6b}Hurricane Warning extreme Miami-Dade County%{F-}"}},
    {"I3blocks", {"--format", "i3blocks"}, {"\n#ff6b6b\n"}},
    {"Json", {"--format", "json"}, {"\"status\":\"alert\""}},
};

// The case's name replaces the running number, giving names such as
// Alertfeed/AlertStatus.ShowsInTheBar/Waybar.
INSTANTIATE_TEST_SUITE_P(Alertfeed, AlertStatus, testing::ValuesIn(kBars),
                         [](const testing::TestParamInfo<BarCase> &info) { return info.param.name; });

} // namespace
