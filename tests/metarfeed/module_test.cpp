// metarfeed.so as a host loads it: what it announces, and whole downloads
// from the loopback server that METARFEED_HOST names, on the test's own
// clock (fake_clock.h).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_clock.h"
#include "loopback_server.h"
#include "plugin.h"
#include "test_host.h"

namespace {

using testhost::FieldList;
using testhost::Fields;

constexpr uint32_t kHour = 3600000;

class MetarfeedModule : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(module.ok()) << module.error();
        testhost::Host::instance().reset();
        block.assign((module.GetInfo()->instanceSize + 7) / 8, 0xABABABABABABABABu);
    }
    void TearDown() override {
        module.DoneModule();
        testhost::Host::instance().reset();
    }
    void *instance() { return block.data(); }

    void StartInstance(const std::string &stations) {
        module.InitModule(testhost::Host::instance().services());
        FieldList settings;
        settings.set("ICAO", stations);
        ASSERT_EQ(module.Init(settings.handle(), instance()), 0u);
    }

    Fields Result(const DisplayPrefs &prefs) {
        FieldList output;
        EXPECT_EQ(module.GetResult(instance(), &prefs, output.handle()), 0u);
        return output.fields();
    }

    std::string Value(const Fields &fields, const std::string &key) {
        for (const auto &field : fields)
            if (field.first == key)
                return field.second;
        return "(none)";
    }

    testhost::Module module{testhost::pluginPath("metarfeed")};
    std::vector<uint64_t> block; // the instance, as a host would allocate it
    testhost::EventSem cancel;
};

// One request for every station, naming the program as the service asks;
// the temperatures through the host's slot 4 for a Fahrenheit display;
// the sky's words through slot 0.
TEST_F(MetarfeedModule, AsksOnceForEveryStation) {
    loopback::Server server{loopback::Script{
        loopback::Step::send(loopback::response(200, "OK", loopback::fixture("metarfeed/metar.json")))}};
    testhost::HostOverride host("METARFEED_HOST", server.port());
    testhost::Host::instance().translations = {{"mostly cloudy", "облачно с прояснениями"}};
    fakeclock::Set(3 * kHour);
    StartInstance("eddb kjfk");
    EXPECT_EQ(Result({0, DISPLAY_CELSIUS, "C"}), Fields{}); // nothing before the first download

    EXPECT_EQ(module.Update(instance(), cancel.handle()), 1u);
    Fields shown = Result({0, 0, "F"});
    EXPECT_EQ(Value(shown, "Temperature"), "28F");
    EXPECT_EQ(Value(shown, "Sky conditions"), "облачно с прояснениями");
    fakeclock::Set(4 * kHour - 1);
    EXPECT_EQ(module.Update(instance(), cancel.handle()), 0u) << "the next download is an hour away";

    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /api/data/metar?ids=EDDB,KJFK&format=json HTTP/1.1\r\n", 0), 0u)
        << requests[0];
    EXPECT_NE(requests[0].find("\r\nUser-Agent: infohost-metarfeed/0.1.1\r\n"), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("\r\nAccept: application/json\r\n"), std::string::npos) << requests[0];

    FieldList stored;
    EXPECT_EQ(module.Store(instance(), stored.handle()), 0u);
    EXPECT_EQ(stored.fields(), (Fields{{"ICAO", "EDDB KJFK"}}));
    module.Done(instance());
}

// A refusal replaces the reports of the last download with its status.
TEST_F(MetarfeedModule, AnErrorReplacesTheReports) {
    loopback::Server server{std::vector<loopback::Script>{
        {loopback::Step::send(loopback::response(200, "OK", loopback::fixture("metarfeed/metar.json")))},
        {loopback::Step::send(loopback::response(429, "Too Many Requests", "slow down"))}}};
    testhost::HostOverride host("METARFEED_HOST", server.port());
    fakeclock::Set(20 * kHour);
    StartInstance("KJFK");
    ASSERT_EQ(module.Update(instance(), cancel.handle()), 1u);
    EXPECT_EQ(Value(Result({0, DISPLAY_CELSIUS, "C"}), "Flight category"), "VFR");
    fakeclock::Set(21 * kHour);
    ASSERT_EQ(module.Update(instance(), cancel.handle()), 1u);
    EXPECT_EQ(Result({0, DISPLAY_CELSIUS, "C"}), (Fields{{"ERROR", "HTTP/1.1 429 Too Many Requests"}}));
    module.Done(instance());
}

// The service asks for no more than a request a minute: a second
// instance (or a retry's new one) waits for the next minute's round.
TEST_F(MetarfeedModule, AsksNoMoreThanOnceAMinute) {
    loopback::Server server{loopback::Script{
        loopback::Step::send(loopback::response(200, "OK", loopback::fixture("metarfeed/metar.json")))}};
    testhost::HostOverride host("METARFEED_HOST", server.port());
    fakeclock::Set(40 * kHour);
    StartInstance("EDDB");
    std::vector<uint64_t> second(block.size());
    FieldList settings;
    settings.set("ICAO", "KJFK");
    ASSERT_EQ(module.Init(settings.handle(), second.data()), 0u);

    EXPECT_EQ(module.Update(instance(), cancel.handle()), 1u);
    fakeclock::Set(40 * kHour + 30000);
    EXPECT_EQ(module.Update(second.data(), cancel.handle()), 0u) << "half a minute after the first";
    module.Done(instance());
    ASSERT_EQ(module.Init(settings.handle(), instance()), 0u); // a retry's new instance
    EXPECT_EQ(module.Update(instance(), cancel.handle()), 0u);
    EXPECT_EQ(server.connections(), 1);
    fakeclock::Set(40 * kHour + 60000);
    EXPECT_EQ(module.Update(second.data(), cancel.handle()), 1u) << "a minute on";
    EXPECT_EQ(module.Update(instance(), cancel.handle()), 0u);
    EXPECT_EQ(server.connections(), 2);
    module.Done(second.data());
    module.Done(instance());
}

} // namespace
