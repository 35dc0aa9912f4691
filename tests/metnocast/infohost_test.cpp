// metnocast.so driven by build/bin/infohost, the forecast served by the
// loopback server that METNOCAST_HOST names: meteocast's fields and words.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "loopback_server.h"

namespace {

// The child gets its server's port, a fixed locale and UTC, so its output does not vary with the
// machine. Only the language differs between the tests; an empty one leaves the English words.
std::vector<std::string> Env(const loopback::Server &server, const char *language) {
    return {"METNOCAST_HOST=127.0.0.1:" + std::to_string(server.port()), "LC_ALL=C.UTF-8", "TZ=UTC",
            std::string("LANGUAGE=") + language};
}

// One step: the whole forecast in a single 200 reply, without Date or Expires headers. Both tests
// that download share it, each with a server of its own.
const loopback::Script kForecast = {
    loopback::Step::send(loopback::response(200, "OK", loopback::fixture("metnocast/compact.json")))};

TEST(MetnocastInfohost, GivesMeteocastsFields) {
    loopback::Server server{kForecast};
    HostRun run = RunInfohost({"--once", "metnocast", "latitude=59.91", "longitude=10.75"}, Env(server, ""));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Compares the complete output byte for byte, so changes to labels, padding or the order of
    // fields need the fixture changed as well.
    EXPECT_EQ(run.out, loopback::fixture("metnocast/compact.infohost.out"));
    std::vector<std::string> requests = server.requests();
    // Fatal on purpose: requests[0] below exists only if this holds. It also shows that one run
    // makes a single request.
    ASSERT_EQ(requests.size(), 1u);
    // The line breaks on both sides make this match a whole header line, so an agent with anything
    // added would fail.
    EXPECT_NE(requests[0].find("\r\nUser-Agent: infohost-metnocast/0.1.1 (infohost-weather-plugins)\r\n"),
              std::string::npos)
        << requests[0];
}

TEST(MetnocastInfohost, SpeaksRussianAsMeteocastDoes) {
    loopback::Server server{kForecast};
    // hours=1 is needed for the last line checked: 0.6 mm is the amount of the first hour, while
    // the days show their own totals.
    HostRun run = RunInfohost({"--once", "metnocast", "latitude=59.91", "longitude=10.75", "hours=1"},
                              Env(server, "ru"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Each string holds label, padding, value and line end, so the translated words and the
    // alignment of the Cyrillic labels are checked together.
    for (const char *line : {"Условия:       небольшой снег\n", "Ветер:         СЗ, 4 м/с\n", "Осадки:        0.6 мм\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " not in\n" << run.out;
}

TEST(MetnocastInfohost, RefusesAPlaceWithoutCoordinates) {
    // No server is started and no host is named, because the settings have to be refused before
    // any download. Exit code 3 is what infohost gives for that.
    HostRun run = RunInfohost({"--once", "metnocast", "latitude=59.91"}, {"LC_ALL=C"});
    EXPECT_EQ(run.exitCode, 3) << run.out;
}

} // namespace
