// ecbrates.so as a host loads it: what it announces, and whole downloads
// from the loopback server that ECBRATES_HOST names, on the test's own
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

// Drives the loaded module through a host's calls in order: InitModule, Init on a raw memory
// block, Update, GetResult, Store, Done, and DoneModule in the teardown. A fake clock in
// milliseconds decides when a download is due, and a loopback server plays the replies. The host
// object is shared by the tests, so it is reset before and after each one.
constexpr uint32_t kHour = 3600000;

class EcbratesModule : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(module.ok()) << module.error();
        testhost::Host::instance().reset();
        // The size is rounded up to whole 8-byte words, which also aligns the block: 20 bytes
        // would give (20 + 7) / 8 = 3 words. The filler makes sure Init does not count on zeroed
        // memory.
        block.assign((module.GetInfo()->instanceSize + 7) / 8, 0xABABABABABABABABu);
    }
    void TearDown() override {
        // This also runs after the announcement test, which never calls InitModule, so DoneModule
        // has to cope with that.
        module.DoneModule();
        testhost::Host::instance().reset();
    }
    void *instance() { return block.data(); }

    // The services are handed over before Init. A test that calls this must end with Done on the
    // instance, since the teardown only closes the module.
    void StartInstance(const std::string &list, const std::string &base) {
        module.InitModule(testhost::Host::instance().services());
        FieldList settings;
        settings.set("list", list);
        settings.set("base", base);
        ASSERT_EQ(module.Init(settings.handle(), instance()), 0u);
    }

    Fields Result() {
        FieldList output;
        DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
        EXPECT_EQ(module.GetResult(instance(), &prefs, output.handle()), 0u);
        return output.fields();
    }

    testhost::Module module{testhost::pluginPath("ecbrates")};
    std::vector<uint64_t> block; // the instance, as a host would allocate it
    testhost::EventSem cancel;
};

TEST_F(EcbratesModule, AnnouncesItsSourceAndTerms) {
    const PluginInfo *info = module.GetInfo();
    EXPECT_STREQ(info->shortName, "ECB");
    EXPECT_EQ(std::string(info->home).rfind("https://www.ecb.europa.eu/", 0), 0u);
    std::string description = info->description;
    EXPECT_NE(description.find("Source: European Central Bank"), std::string::npos) << description;
    EXPECT_NE(description.find("for information only"), std::string::npos) << description;
}

TEST_F(EcbratesModule, DownloadsAndNamesItself) {
    loopback::Server server{loopback::Script{loopback::Step::send(
        loopback::response(200, "OK", loopback::fixture("ecbrates/eurofxref-daily.xml")))}};
    testhost::HostOverride host("ECBRATES_HOST", server.port());
    // Only the euro gets a translation, which shows that currency names pass through the host's
    // lookup.
    testhost::Host::instance().translations = {{"Euro", "Евро"}};
    fakeclock::Set(5 * kHour);
    StartInstance("EUR GBP", "USD");

    EXPECT_EQ(module.Update(instance(), cancel.handle()), 1u);
    Fields shown = Result();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), (std::pair<std::string, std::string>{"Евро", "EUR 1.0412 USD"}));
    // Two currencies and the date.
    EXPECT_EQ(shown.size(), 3u);
    // The download at 5 h makes the next one due at exactly 6 h: one millisecond earlier Update
    // returns 0, and on the hour it returns 1.
    fakeclock::Set(6 * kHour - 1);
    EXPECT_EQ(module.Update(instance(), cancel.handle()), 0u) << "the next download is an hour away";
    fakeclock::Set(6 * kHour);
    EXPECT_EQ(module.Update(instance(), cancel.handle()), 1u);

    std::vector<std::string> requests = server.requests();
    // Two requests for three Updates prove that the early one never reached the server. The single
    // script answers both connections.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind("GET /stats/eurofxref/eurofxref-daily.xml HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("\r\nUser-Agent: infohost-ecbrates/0.1.1\r\n"), std::string::npos) << requests[0];

    FieldList stored;
    EXPECT_EQ(module.Store(instance(), stored.handle()), 0u);
    // Store writes a blank after each code of the list, the last one included.
    EXPECT_EQ(stored.fields(), (Fields{{"list", "EUR GBP "}, {"base", "USD"}}));
    module.Done(instance());
}

// A failure replaces the rates of the last download with its error text.
TEST_F(EcbratesModule, AnErrorReplacesTheRates) {
    // One script per connection, in order: the first download succeeds and the second gets the
    // 503.
    loopback::Server server{std::vector<loopback::Script>{
        {loopback::Step::send(loopback::response(200, "OK", loopback::fixture("ecbrates/eurofxref-daily.xml")))},
        {loopback::Step::send(loopback::response(503, "Service Unavailable", "busy"))}}};
    testhost::HostOverride host("ECBRATES_HOST", server.port());
    fakeclock::Set(10 * kHour);
    StartInstance("USD", "");
    ASSERT_EQ(module.Update(instance(), cancel.handle()), 1u);
    EXPECT_EQ(Result().size(), 2u);
    fakeclock::Set(11 * kHour);
    ASSERT_EQ(module.Update(instance(), cancel.handle()), 1u);
    // The whole list is compared, so a rate or date left from the first download would fail here.
    EXPECT_EQ(Result(), (Fields{{"ERROR", "HTTP/1.1 503 Service Unavailable"}}));
    module.Done(instance());
}

} // namespace
