// metarfeed.so driven by build/bin/infohost, the reports served by the
// loopback server that METARFEED_HOST names.
#include <string>

#include <gtest/gtest.h>

#include "host_process.h"
#include "loopback_server.h"

namespace {

// The metarfeed module is run inside the real infohost, with the report served from a fixture by a
// loopback server. Env gives the variable that sends the module there, and the tests compare exit
// status and printed text in two languages.
std::string Env(const loopback::Server &server) {
    return "METARFEED_HOST=127.0.0.1:" + std::to_string(server.port());
}

const loopback::Script kReports = {
    loopback::Step::send(loopback::response(200, "OK", loopback::fixture("metarfeed/metar.json")))};

TEST(MetarfeedInfohost, GivesObsfeedsFields) {
    loopback::Server server{kReports};
    // The language is pinned because the whole output is compared with a stored file.
    HostRun run = RunInfohost({"--once", "metarfeed", "ICAO=EDDB"}, {Env(server), "LC_ALL=C", "LANGUAGE="});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, loopback::fixture("metarfeed/EDDB.infohost.out"));
}

TEST(MetarfeedInfohost, SpeaksRussian) {
    loopback::Server server{kReports};
    // LANGUAGE picks Russian, and the UTF-8 locale matches the encoding of the strings searched
    // for below.
    HostRun run = RunInfohost({"--once", "metarfeed", "ICAO=EDDB"}, {Env(server), "LC_ALL=C.UTF-8", "LANGUAGE=ru"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char *line : {"небольшой снег; дымка\n", "облачно с прояснениями\n", "Температура:"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " not in\n" << run.out;
}

TEST(MetarfeedInfohost, RefusesFiveStations) {
    // No server is started: five stations are refused as a setting, with status 3 and the value
    // quoted whole.
    HostRun run = RunInfohost({"--once", "metarfeed", "ICAO=EDDB KJFK UUEE RJTT EGLL"}, {"LC_ALL=C"});
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.err.find("ICAO = 'EDDB KJFK UUEE RJTT EGLL'"), std::string::npos) << run.err;
}

} // namespace
