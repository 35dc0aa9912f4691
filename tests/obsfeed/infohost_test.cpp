// obsfeed.so driven by build/bin/infohost, the report served by the
// loopback server that OBSFEED_HOST names.
#include <string>

#include <gtest/gtest.h>

#include "host_process.h"
#include "loopback_server.h"

namespace {

TEST(ObsfeedInfohost, PrintsTheStationsReport) {
    loopback::Server server{loopback::Script{
        loopback::Step::send(loopback::response(200, "OK", loopback::fixture("obsfeed/KDEN.TXT")))}};

    HostRun run = RunInfohost({"--once", "obsfeed", "ICAO=kden", "--store"},
                              {"OBSFEED_HOST=127.0.0.1:" + std::to_string(server.port())});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, loopback::fixture("obsfeed/KDEN.infohost.out"));
    EXPECT_EQ(server.connections(), 1);
}

} // namespace
