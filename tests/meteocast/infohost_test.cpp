// meteocast.so driven by build/bin/infohost, the replies served by the
// loopback server that METEOCAST_HOST names.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "loopback_server.h"

namespace {

std::string Ok(const std::string &fixture) {
    return loopback::response(200, "OK", loopback::fixture(fixture));
}

std::string Env(const loopback::Server &server) {
    return "METEOCAST_HOST=127.0.0.1:" + std::to_string(server.port());
}

TEST(MeteocastInfohost, PrintsTheWeatherForTheCoordinates) {
    loopback::Server server{loopback::Script{loopback::Step::send(Ok("meteocast/forecast.json"))}};

    HostRun run = RunInfohost({"--once", "meteocast", "latitude=55.75", "longitude=37.62"},
                              {Env(server), "LC_ALL=C", "LANGUAGE="});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, loopback::fixture("meteocast/forecast.infohost.out"));
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /v1/forecast?latitude=55.75&longitude=37.62&", 0), 0u) << requests[0];
}

TEST(MeteocastInfohost, LooksUpThePlaceAndStoresItsCoordinates) {
    loopback::Server server{std::vector<loopback::Script>{{loopback::Step::send(Ok("meteocast/place.json"))},
                                                          {loopback::Step::send(Ok("meteocast/forecast.json"))}}};

    HostRun run = RunInfohost({"--once", "meteocast", "place=Moscow", "--store"},
                              {Env(server), "LC_ALL=C.UTF-8", "LANGUAGE=ru"});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Условия:       снег\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Ветер:         СЗ, 4 м/с\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("latitude = 55.75222\nlongitude = 37.61556\n"), std::string::npos) << run.out;
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind("GET /v1/search?name=Moscow&count=1 HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_EQ(requests[1].rfind("GET /v1/forecast?latitude=55.75222&longitude=37.61556&", 0), 0u) << requests[1];
}

TEST(MeteocastInfohost, RefusesALatitudeOutOfRange) {
    HostRun run = RunInfohost({"--once", "meteocast", "latitude=123", "longitude=37.62"}, {"LC_ALL=C"});
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.err.find("[meteocast] latitude = '123', longitude = '37.62': meteocast refused them"), std::string::npos)
        << run.err;
}

} // namespace
