// meteocast.so as a host drives it against a local server that
// METEOCAST_HOST names: the requests it sends, the place look-up before
// the forecast, the service's refusals and the hourly schedule (on the
// test's own clock, fake_clock.h).
#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_clock.h"
#include "loopback_server.h"
#include "test_host.h"

namespace {

using loopback::Script;
using loopback::Step;
using testhost::Fields;

// Loads the plugin, drives its exported functions against a loopback server, and checks both the
// requests that arrive and the fields that are shown. Start names the server in METEOCAST_HOST,
// loads the module and runs InitModule and Init; Update then makes a round of downloads if one is
// due, and Result and Stored read the instance. Replies are scripted in the order the plugin asks:
// place look-up, forecast, air. SetUp puts the fake clock at five hours, and the tests move it to
// six to make the next round due.
constexpr uint32_t kHourMs = 3600000;

std::string Ok(const std::string &body) {
    return loopback::response(200, "OK", body);
}

// A script of one step, for a connection that gets one reply. Tests with several requests list one
// such script for each connection.
Script Plays(const std::string &bytes) {
    return {Step::send(bytes)};
}

std::string Forecast() {
    return loopback::fixture("meteocast/forecast.json");
}

std::string Place() {
    return loopback::fixture("meteocast/place.json");
}

// The request line of a request head.
std::string RequestLine(const std::string &head) {
    return head.substr(0, head.find("\r\n"));
}

// The forecast's query after the coordinates.
std::string ForecastQuery(int days, int hours = 12, const char *unit = "ms") {
    // Tests compare the request line as a whole, so the order of the parameters counts as much as
    // their values. One hour more is asked for than is shown: the default 12 gives
    // forecast_hours=13, and 6 gives 7.
    return "&current=temperature_2m,apparent_temperature,relative_humidity_2m,weather_code,wind_speed_10m,"
           "wind_direction_10m,pressure_msl,wind_gusts_10m,precipitation,uv_index,visibility,cloud_cover"
           "&hourly=temperature_2m,weather_code,precipitation_probability,precipitation,wind_speed_10m,"
           "wind_direction_10m&forecast_hours=" +
           std::to_string(hours + 1) +
           "&daily=weather_code,temperature_2m_min,temperature_2m_max,precipitation_probability_max,sunrise,"
           "sunset,daylight_duration&timezone=auto&forecast_days=" +
           std::to_string(days) + "&wind_speed_unit=" + unit;
}

std::string Air() {
    return loopback::fixture("meteocast/air.json");
}

// How many fields of that key, and the value of the first.
std::size_t Count(const Fields &fields, const std::string &key) {
    std::size_t n = 0;
    for (const auto &field : fields)
        n += field.first == key ? 1 : 0;
    return n;
}

// A missing key gives "(none)", so a failed comparison tells a field that is absent from one that
// is empty.
std::string First(const Fields &fields, const std::string &key) {
    for (const auto &field : fields) {
        if (field.first == key)
            return field.second;
    }
    return "(none)";
}

// One module loaded with the host's services, pointed at a server, and one
// instance of it.
class Meteocast : public testing::Test {
  protected:
    // The locale and the host's state belong to the whole process, so they are set back here
    // before each test; some tests add translations that must not reach the next one.
    void SetUp() override {
        std::setlocale(LC_TIME, "C");
        testhost::Host::instance().reset();
        fakeclock::Set(5 * kHourMs);
    }
    void TearDown() override {
        // The instance is closed before the module that owns its code. ready_ is set only after
        // Init accepted the settings, so a refused instance is not passed to Done.
        if (ready_)
            module_->Done(block_.data());
        // A test that never called Start has no module here.
        if (module_ && module_->DoneModule != nullptr)
            module_->DoneModule();
        unsetenv("METEOCAST_HOST");
    }

    // Loads the module for server and runs Init with settings.
    uint32_t Start(const loopback::Server &server, const Fields &settings) {
        // The address is set before the module is loaded, so it is in place whenever the plugin
        // reads it.
        setenv("METEOCAST_HOST", ("127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
        module_ = std::make_unique<testhost::Module>(testhost::pluginPath("meteocast"));
        EXPECT_TRUE(module_->ok()) << module_->error();
        // The exported functions cannot be called when loading failed. ready_ stays false, so
        // TearDown does not call Done.
        if (!module_->ok())
            return 99;
        module_->InitModule(testhost::Host::instance().services());
        // The block has the size the module announces and is filled with 0xAB, so Init cannot rely
        // on finding zeros in it.
        block_.assign(module_->GetInfo()->instanceSize, 0xAB);
        testhost::FieldList list;
        for (const auto &[key, value] : settings)
            list.set(key, value);
        uint32_t result = module_->Init(list.handle(), block_.data());
        // Kept for TearDown, which must know whether there is an instance to close.
        ready_ = result == INIT_READY;
        return result;
    }
    // The result is 1 when a round was made, even one that ended in an error, and 0 when none was
    // due. Success has to be read from Result.
    uint32_t Update() { return module_->Update(block_.data(), 0); }
    Fields Result() {
        DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
        testhost::FieldList output;
        module_->GetResult(block_.data(), &prefs, output.handle());
        return output.fields();
    }
    Fields Stored() {
        testhost::FieldList list;
        EXPECT_EQ(module_->Store(block_.data(), list.handle()), 0u);
        return list.fields();
    }

    std::unique_ptr<testhost::Module> module_;
    std::vector<unsigned char> block_;
    bool ready_ = false;
};

TEST_F(Meteocast, DescribesItself) {
    // Loaded directly, without Start: the description is there before InitModule has run, and no
    // server is needed.
    testhost::Module module(testhost::pluginPath("meteocast"));
    ASSERT_TRUE(module.ok()) << module.error();
    ASSERT_NE(module.exports, nullptr);
    EXPECT_STREQ(module.exports->description, "@#Morvane:0.1.1#@ weather plugin");
    EXPECT_EQ(module.exports->count, 8u);
    const PluginInfo *info = module.GetInfo();
    EXPECT_STREQ(info->shortName, "Open-Meteo");
    EXPECT_STREQ(info->home, "https://open-meteo.com/");
    EXPECT_NE(std::string(info->description).find("Weather data by Open-Meteo.com (CC BY 4.0)"), std::string::npos);
    EXPECT_NE(std::string(info->description).find("0.1.1"), std::string::npos);
}

TEST_F(Meteocast, AsksForTheCoordinatesAndShowsTheForecast) {
    loopback::Server server(Plays(Ok(Forecast())));
    ASSERT_EQ(Start(server, {{"latitude", "55.75"}, {"longitude", "37.62"}}), INIT_READY);
    EXPECT_TRUE(Result().empty()); // nothing before the first download
    EXPECT_EQ(Update(), 1u);

    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Neither days nor hours was set, so this line also fixes the defaults of 3 days and 12 hours.
    EXPECT_EQ(RequestLine(requests[0]),
              "GET /v1/forecast?latitude=55.75&longitude=37.62" + ForecastQuery(3) + " HTTP/1.1");
    // The line ends on both sides make the pattern match a whole header, not part of a longer one.
    EXPECT_NE(requests[0].find("\r\nAccept: application/json\r\n"), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("\r\nUser-Agent: eComStation\r\n"), std::string::npos) << requests[0];

    Fields fields = Result();
    // Stops the test before the indexes below could run past the end of a short list.
    ASSERT_GE(fields.size(), 9u);
    EXPECT_EQ(fields[0], (Fields::value_type{"Temperature", "-5C"}));
    EXPECT_EQ(fields[2], (Fields::value_type{"Conditions", "snow"}));
    EXPECT_EQ(Count(fields, "Place"), 0u); // no name given, none looked up
    // Hours and days share the key "Time": 12 hourly entries and 3 daily ones make 15. Sunrise and
    // Moon belong to the days alone, hence 3 of each.
    EXPECT_EQ(Count(fields, "Time"), 12u + 3u);
    EXPECT_EQ(Count(fields, "Sunrise"), 3u);
    EXPECT_EQ(Count(fields, "Moon"), 3u);
    EXPECT_EQ(Count(fields, "Air Quality"), 0u);
}

TEST_F(Meteocast, AsksForTheHoursAndUnitsSet) {
    loopback::Server server(Plays(Ok(Forecast())));
    ASSERT_EQ(Start(server, {{"latitude", "55.75"}, {"longitude", "37.62"}, {"hours", "6"}, {"wind", "km/h"},
                             {"pressure", "inHg"}}),
              INIT_READY);
    EXPECT_EQ(Update(), 1u);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(RequestLine(server.requests()[0]),
              "GET /v1/forecast?latitude=55.75&longitude=37.62" + ForecastQuery(3, 6, "kmh") + " HTTP/1.1");
    Fields fields = Result();
    EXPECT_EQ(Count(fields, "Time"), 6u + 3u);
    // The conversion works on the unrounded speed. The same sample is printed as 4 m/s elsewhere,
    // and 4 * 3.6 = 14.4 would round to 14, not 15.
    EXPECT_EQ(First(fields, "Wind"), "north-west, 15 km/h"); // the sample says m/s: converted
    EXPECT_EQ(First(fields, "Pressure"), "29.78 inHg");
}

TEST_F(Meteocast, AsksForTheAirOncePerUpdate) {
    // Two rounds of two requests, the forecast before the air in both.
    loopback::Server server(std::vector<Script>{Plays(Ok(Forecast())), Plays(Ok(Air())), Plays(Ok(Forecast())),
                                                Plays(Ok(Air()))});
    ASSERT_EQ(Start(server, {{"latitude", "55.75"}, {"longitude", "37.62"}, {"air", "eu"}}), INIT_READY);
    EXPECT_EQ(Update(), 1u);
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(RequestLine(requests[1]).rfind("GET /v1/air-quality?latitude=55.75&longitude=37.62&current=european_aqi,"
                                             "pm2_5,",
                                             0),
              0u)
        << requests[1];
    Fields fields = Result();
    EXPECT_EQ(First(fields, "Air Quality"), "47 (moderate)");
    EXPECT_EQ(First(fields, "PM2.5"), "19 µg/m³");
    EXPECT_EQ(First(fields, "PM10"), "24 µg/m³");
    EXPECT_EQ(First(fields, "Ozone"), "31 µg/m³");
    EXPECT_EQ(First(fields, "Pollen"), "birch 12, grass 3");
    // Days and hours are stored with their defaults though the user did not set them, while the
    // units, also not set, are left out.
    EXPECT_EQ(Stored(), (Fields{{"latitude", "55.75"}, {"longitude", "37.62"}, {"days", "3"}, {"hours", "12"},
                                {"air", "eu"}}));

    // The first round was at 5 h, so the next is due at 6 h, or 21600000 ms. One millisecond
    // earlier must still give 0.
    fakeclock::Set(6 * kHourMs - 1);
    EXPECT_EQ(Update(), 0u);
    fakeclock::Set(6 * kHourMs);
    EXPECT_EQ(Update(), 1u);
    EXPECT_EQ(server.requests().size(), 4u); // one forecast and one air request an hour
}

TEST_F(Meteocast, AFailedAirRequestIsTheInstancesError) {
    // Only the label in front is translated; the status line follows it as the server sent it.
    testhost::Host::instance().translations["air quality"] = "качество воздуха";
    loopback::Server server(
        std::vector<Script>{Plays(Ok(Forecast())), Plays(loopback::response(503, "Service Unavailable", ""))});
    ASSERT_EQ(Start(server, {{"latitude", "55.75"}, {"longitude", "37.62"}, {"air", "us"}}), INIT_READY);
    EXPECT_EQ(Update(), 1u);
    EXPECT_NE(RequestLine(server.requests()[1]).find("&current=us_aqi,"), std::string::npos);
    // The forecast of this round arrived, yet none of its fields are shown: the error takes the
    // place of the whole result.
    EXPECT_EQ(Result(), (Fields{{"ERROR", "качество воздуха: HTTP/1.1 503 Service Unavailable"}}));
}

TEST_F(Meteocast, NoAirRequestAfterAFailedForecast) {
    loopback::Server server(Plays(loopback::response(500, "Internal Server Error", "")));
    ASSERT_EQ(Start(server, {{"latitude", "55.75"}, {"longitude", "37.62"}, {"air", "eu"}}), INIT_READY);
    EXPECT_EQ(Update(), 1u);
    // A forecast that failed ends the round. The error below has no label in front, which tells it
    // from a failed air request.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(Result(), (Fields{{"ERROR", "HTTP/1.1 500 Internal Server Error"}}));
}

TEST_F(Meteocast, LooksThePlaceUpOnceThenAsksForItsCoordinates) {
    loopback::Server server(std::vector<Script>{Plays(Ok(Place())), Plays(Ok(Forecast()))});
    ASSERT_EQ(Start(server, {{"place", "Nizhny Novgorod"}, {"days", "2"}}), INIT_READY);
    // Before the first round the place has no coordinates, so none are stored. The same call after
    // the round adds them.
    EXPECT_EQ(Stored(), (Fields{{"place", "Nizhny Novgorod"}, {"days", "2"}, {"hours", "12"}}));

    EXPECT_EQ(Update(), 1u);
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The blank in the name is sent as %20, since a bare one would end the address in the request
    // line.
    EXPECT_EQ(RequestLine(requests[0]), "GET /v1/search?name=Nizhny%20Novgorod&count=1 HTTP/1.1");
    EXPECT_EQ(RequestLine(requests[1]), "GET /v1/forecast?latitude=55.75222&longitude=37.61556" +
                                            ForecastQuery(2) + " HTTP/1.1");
    Fields fields = Result();
    // The sample reply names Moscow whatever was asked, which shows that the displayed name comes
    // from the service. The stored place below is still the user's own text.
    EXPECT_EQ(fields.front(), (Fields::value_type{"Place", "Moscow, Russia"})); // the match's name, region, country
    EXPECT_EQ(Count(fields, "Time"), 12u + 2u);
    EXPECT_EQ(Stored(), (Fields{{"place", "Nizhny Novgorod"}, {"latitude", "55.75222"}, {"longitude", "37.61556"},
                                {"days", "2"}, {"hours", "12"}}));

    // An hour later only the forecast is asked for.
    fakeclock::Set(6 * kHourMs);
    EXPECT_EQ(Update(), 1u);
    requests = server.requests();
    // Two requests in the first round and one in this: the coordinates found before are used
    // again, and no second look-up is sent.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(RequestLine(requests[2]).rfind("GET /v1/forecast?latitude=55.75222&", 0), 0u);
}

TEST_F(Meteocast, DownloadsAtOnceThenHourly) {
    loopback::Server server(Plays(Ok(Forecast())));
    ASSERT_EQ(Start(server, {{"latitude", "1"}, {"longitude", "2"}}), INIT_READY);
    EXPECT_EQ(Update(), 1u);
    fakeclock::Set(6 * kHourMs - 1);
    EXPECT_EQ(Update(), 0u);
    EXPECT_EQ(server.requests().size(), 1u);
    fakeclock::Set(6 * kHourMs);
    EXPECT_EQ(Update(), 1u);
    // This counts requests, not good replies; the content of the second round is not looked at
    // here.
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(Meteocast, TriesTheLookUpAgainAfterItFailed) {
    loopback::Server server(std::vector<Script>{Plays(loopback::response(503, "Service Unavailable", "")),
                                                Plays(Ok(Place())), Plays(Ok(Forecast()))});
    ASSERT_EQ(Start(server, {{"place", "Moscow"}}), INIT_READY);
    EXPECT_EQ(Update(), 1u);
    EXPECT_EQ(Result(), (Fields{{"ERROR", "HTTP/1.1 503 Service Unavailable"}}));
    // A failed look-up leaves the settings as they were, with no coordinates, and that is what
    // makes the next round look the place up again.
    EXPECT_EQ(Stored(), (Fields{{"place", "Moscow"}, {"days", "3"}, {"hours", "12"}}));
    ASSERT_EQ(server.requests().size(), 1u); // no forecast without coordinates

    fakeclock::Set(6 * kHourMs);
    EXPECT_EQ(Update(), 1u);
    std::vector<std::string> requests = server.requests();
    // One request from the failed round, then the look-up and the forecast together in a single
    // Update.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(RequestLine(requests[1]), "GET /v1/search?name=Moscow&count=1 HTTP/1.1");
    // Index 1, because a place that was looked up puts its name at index 0.
    EXPECT_EQ(Result()[1], (Fields::value_type{"Temperature", "-5C"}));
}

TEST_F(Meteocast, SaysWhenThePlaceIsUnknown) {
    testhost::Host::instance().translations["Place not found"] = "Место не найдено";
    // The look-up succeeds with status 200 but its body lists no match, so the message is the
    // plugin's own and goes through the host's translation.
    loopback::Server server(Plays(Ok(R"({"generationtime_ms": 0.4})")));
    ASSERT_EQ(Start(server, {{"place", "Nowhere at all"}}), INIT_READY);
    EXPECT_EQ(Update(), 1u);
    EXPECT_EQ(Result(), (Fields{{"ERROR", "Место не найдено"}}));
    // Without a match there are no coordinates to ask a forecast for, so the round ends after the
    // look-up.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(Meteocast, ShowsTheServicesReasonForARefusal) {
    const std::string reason = "Latitude must be in range of -90 to 90°. Given: 123.0.";
    loopback::Server server(Plays(loopback::response(
        400, "Bad Request", R"({"error":true,"reason":")" + reason + R"("})", "Content-Type: application/json\r\n")));
    // These coordinates are in range and pass Init, so the refusal can come from the scripted
    // reply alone. Its reason is shown word for word, in place of the status line.
    ASSERT_EQ(Start(server, {{"latitude", "55"}, {"longitude", "37"}}), INIT_READY);
    EXPECT_EQ(Update(), 1u);
    EXPECT_EQ(Result(), (Fields{{"ERROR", reason}}));
}

TEST_F(Meteocast, ShowsTheStatusLineForARefusalWithoutAReason) {
    // The body is not JSON and has no reason to show, so the error falls back to the status line.
    loopback::Server server(Plays(loopback::response(400, "Bad Request", "<html>bad</html>")));
    ASSERT_EQ(Start(server, {{"latitude", "55"}, {"longitude", "37"}}), INIT_READY);
    EXPECT_EQ(Update(), 1u);
    EXPECT_EQ(Result(), (Fields{{"ERROR", "HTTP/1.1 400 Bad Request"}}));
}

TEST_F(Meteocast, AGoodForecastAfterAnErrorShowsOnlyTheForecast) {
    loopback::Server server(std::vector<Script>{Plays(loopback::response(500, "Internal Server Error", "")),
                                                Plays(Ok(Forecast()))});
    ASSERT_EQ(Start(server, {{"latitude", "55"}, {"longitude", "37"}}), INIT_READY);
    EXPECT_EQ(Update(), 1u);
    EXPECT_EQ(Result(), (Fields{{"ERROR", "HTTP/1.1 500 Internal Server Error"}}));
    fakeclock::Set(6 * kHourMs);
    EXPECT_EQ(Update(), 1u);
    // First looks at one key, so this shows that the forecast is back after the error of the round
    // before.
    EXPECT_EQ(First(Result(), "Temperature"), "-5C");
}

TEST_F(Meteocast, RefusesCoordinatesOutOfRange) {
    loopback::Server server(Plays(Ok(Forecast())));
    // Init refuses the value itself, before any Update, and ready_ stays false, so TearDown has no
    // instance to close.
    EXPECT_EQ(Start(server, {{"latitude", "123"}, {"longitude", "37.62"}}), static_cast<uint32_t>(INIT_BAD_SETTINGS));
}

} // namespace
