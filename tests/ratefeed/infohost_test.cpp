// ratefeed.so driven by build/bin/infohost, the sample document served by
// the loopback server that RATEFEED_HOST names.
#include <string>

#include <gtest/gtest.h>

#include "host_process.h"
#include "loopback_server.h"

namespace {

TEST(RatefeedInfohost, PrintsTheSelectedRates) {
    loopback::Server server{loopback::Script{loopback::Step::send(
        loopback::response(200, "OK", loopback::fixture("ratefeed/XML_daily_eng.asp")))}};

    HostRun run = RunInfohost({"--once", "ratefeed", "cbr.list=USD EUR AMD GEL MDL CNY  JPY", "--store"},
                              {"RATEFEED_HOST=127.0.0.1:" + std::to_string(server.port())});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, loopback::fixture("ratefeed/selected.infohost.out"));
    EXPECT_EQ(server.connections(), 1);
}

TEST(RatefeedInfohost, RefusesAMissingList) {
    HostRun run = RunInfohost({"--once", RATEFEED_PLUGIN}, {"RATEFEED_HOST=127.0.0.1:" + std::to_string(loopback::unusedPort())});
    EXPECT_EQ(run.exitCode, 3) << run.out;
}

} // namespace
