// daycast.so driven by build/bin/infohost, the sample document served by
// the loopback server that DAYCAST_HOST names.
#include <string>

#include <gtest/gtest.h>

#include "host_process.h"
#include "loopback_server.h"

namespace {

// Runs the host program as a separate process for one update and compares everything it prints
// with a stored text, then checks the request that reached the server.
TEST(DaycastInfohost, PrintsTheDailyForecast) {
    loopback::Server server{loopback::Script{
        loopback::Step::send(loopback::response(200, "OK", loopback::fixture("daycast/three.xml")))}};

    // The blank in the query must survive the command line and arrive encoded. LC_ALL=C fixes the
    // order of the date.
    HostRun run = RunInfohost({"--once", "daycast", "wundgr.query=New York", "--store"},
                              {"DAYCAST_HOST=127.0.0.1:" + std::to_string(server.port()), "LC_ALL=C"});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, loopback::fixture("daycast/three.infohost.out"));
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /auto/wui/geo/ForecastXML/index.xml?query=New%20York HTTP/1.1\r\n", 0), 0u)
        << requests[0];
}

} // namespace
