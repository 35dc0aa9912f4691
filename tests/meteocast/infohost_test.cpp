// meteocast.so driven by build/bin/infohost, the replies served by the
// loopback server that METEOCAST_HOST names.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "loopback_server.h"

namespace {

// Runs the infohost program as a separate process with the plugin's settings on its command line,
// and checks its exit code, its printed text and the requests that reached the loopback server.
// Env gives the child process the server's address, so the server must be listening before
// RunInfohost is called. Tests with downloads script one reply for each request, in the order the
// plugin sends them; the last two tests need no server.
std::string Ok(const std::string &fixture) {
    return loopback::response(200, "OK", loopback::fixture(fixture));
}

std::string Env(const loopback::Server &server) {
    return "METEOCAST_HOST=127.0.0.1:" + std::to_string(server.port());
}

TEST(MeteocastInfohost, PrintsTheWeatherForTheCoordinates) {
    loopback::Server server{loopback::Script{loopback::Step::send(Ok("meteocast/forecast.json"))}};

    HostRun run = RunInfohost({"--once", "meteocast", "latitude=55.75", "longitude=37.62", "hours=3"},
                              {Env(server), "LC_ALL=C", "LANGUAGE="});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The whole output is compared, so a changed label, blank or line order means a new
    // forecast.infohost.out. The other tests look for single lines.
    EXPECT_EQ(run.out, loopback::fixture("meteocast/forecast.infohost.out"));
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /v1/forecast?latitude=55.75&longitude=37.62&", 0), 0u) << requests[0];
}

TEST(MeteocastInfohost, LooksUpThePlaceAndStoresItsCoordinates) {
    // The look-up's reply comes first, because the forecast cannot be asked for until the place
    // has coordinates.
    loopback::Server server{std::vector<loopback::Script>{{loopback::Step::send(Ok("meteocast/place.json"))},
                                                          {loopback::Step::send(Ok("meteocast/forecast.json"))}}};

    HostRun run = RunInfohost({"--once", "meteocast", "place=Moscow", "--store"},
                              {Env(server), "LC_ALL=C.UTF-8", "LANGUAGE=ru"});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The blanks are part of the match. Values start one blank after the longest label: "Световой
    // день:" is 14 characters, so "Место:" gets 6 + 9 = 15 before its value.
    EXPECT_NE(run.out.find("Место:         Moscow, Russia\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Условия:       снег\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Ветер:         СЗ, 4 м/с\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Луна:          полнолуние\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Световой день: 7 ч 1 мин\n"), std::string::npos) << run.out;
    // The user gave a name alone, so these lines show that --store prints the settings after the
    // download, with the coordinates that were found.
    EXPECT_NE(run.out.find("latitude = 55.75222\nlongitude = 37.61556\n"), std::string::npos) << run.out;
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind("GET /v1/search?name=Moscow&count=1 HTTP/1.1\r\n", 0), 0u) << requests[0];
    // The forecast is asked for with the same digits that are stored, not with a rounded form.
    EXPECT_EQ(requests[1].rfind("GET /v1/forecast?latitude=55.75222&longitude=37.61556&", 0), 0u) << requests[1];
}

// The air in the user's language, with its units; one forecast and one air
// request for the round.
TEST(MeteocastInfohost, ShowsTheAirInRussian) {
    loopback::Server server{std::vector<loopback::Script>{{loopback::Step::send(Ok("meteocast/forecast.json"))},
                                                          {loopback::Step::send(Ok("meteocast/air.json"))}}};

    HostRun run = RunInfohost({"--once", "meteocast", "latitude=55.75", "longitude=37.62", "air=eu", "wind=km/h",
                               "pressure=inHg", "hours=0"},
                              {Env(server), "LC_ALL=C.UTF-8", "LANGUAGE=ru"});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // "Качество воздуха:" is 17 characters, which moves the values to column 18 for the other
    // labels too: "PM2.5:" gets 12 blanks and "Пыльца:" 11. Widths count characters, not bytes, or
    // the Cyrillic labels would fall out of line.
    for (const char *line : {"Качество воздуха: 47 (умеренное)\n", "PM2.5:            19 мкг/м³\n",
                             "Пыльца:           берёза 12, злаки 3\n", "Порывы:           35 км/ч\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
    EXPECT_NE(run.out.find(" дюйм рт. ст.\n"), std::string::npos) << run.out;
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The blank at the end of the pattern is the one before HTTP/1.1, so this also checks that the
    // unit is the last parameter.
    EXPECT_NE(requests[0].find("&wind_speed_unit=kmh "), std::string::npos) << requests[0];
    EXPECT_EQ(requests[1].rfind("GET /v1/air-quality?latitude=55.75&longitude=37.62&current=european_aqi,", 0), 0u)
        << requests[1];
}

// The air's data must carry the CAMS credit beside Open-Meteo's.
TEST(MeteocastInfohost, InfoCreditsBothSourcesAndNamesTheNewKeys) {
    // The credits come from the plugin's own description, so no server is given and nothing has to
    // be downloaded.
    HostRun run = RunInfohost({"info", "meteocast"}, {"LC_ALL=C"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char *text : {"Weather data by Open-Meteo.com (CC BY 4.0)", "Copernicus Atmosphere Monitoring Service",
                             "hours:", "air:", "wind:", "pressure:", "Air Quality", "Sunrise", "Moon", "Place"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
}

TEST(MeteocastInfohost, RefusesALatitudeOutOfRange) {
    HostRun run = RunInfohost({"--once", "meteocast", "latitude=123", "longitude=37.62"}, {"LC_ALL=C"});
    // Refused settings have an exit code of their own, and the message repeats the values as they
    // were typed.
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.err.find("[meteocast] latitude = '123', longitude = '37.62': meteocast refused them"), std::string::npos)
        << run.err;
}

} // namespace
