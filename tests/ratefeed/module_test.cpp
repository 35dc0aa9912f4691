// ratefeed.so as a host loads it: what it announces, and whole downloads
// from the loopback server with RATEFEED_HOST pointing there. The binary
// exports its own clock (fake_clock.h), which the module reads.
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_clock.h"
#include "loopback_server.h"
#include "plugin.h"
#include "test_host.h"

namespace {

using testhost::Fields;
using testhost::FieldList;

// Loads the plug-in and calls its entry points against loopback servers, comparing the field lists
// that come back. StartInstance runs InitModule and Init on a raw block, a test then calls Update
// to download, and Result collects what GetResult puts out. The test host is one shared object, so
// SetUp and TearDown both reset it. A HostOverride has to stand before Update, and a test that
// started an instance ends it with Done before TearDown calls DoneModule.
constexpr uint32_t kHour = 3600000;

// RATEFEED_HOST pointing at a loopback server, for one test.
struct HostOverride : testhost::HostOverride {
    explicit HostOverride(uint16_t port) : testhost::HostOverride("RATEFEED_HOST", port) {}
};

const loopback::Script kSampleDocument = {
    loopback::Step::send(loopback::response(200, "OK", loopback::fixture("ratefeed/XML_daily_eng.asp")))};

class RatefeedModule : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(module.ok()) << module.error();
        testhost::Host::instance().reset();
        // Rounds the byte size up to whole 64-bit words, which also aligns the block: 96 bytes
        // give (96 + 7) / 8 = 12 words. The non-zero fill shows up an Init that counts on cleared
        // memory.
        block.assign((module.GetInfo()->instanceSize + 7) / 8, 0xABABABABABABABABu);
    }
    void TearDown() override {
        // Null when the module did not load, since TearDown runs after a failed SetUp too.
        if (module.DoneModule != nullptr)
            module.DoneModule();
        testhost::Host::instance().reset();
    }
    void *instance() { return block.data(); }

    void StartInstance(const std::string &list) {
        module.InitModule(testhost::Host::instance().services());
        FieldList settings;
        settings.set("cbr.list", list);
        // A fatal failure leaves only this helper; the calling test goes on.
        ASSERT_EQ(module.Init(settings.handle(), instance()), 0u);
    }

    Fields Result() {
        FieldList output;
        DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
        // EXPECT, because ASSERT needs a function that returns void.
        EXPECT_EQ(module.GetResult(instance(), &prefs, output.handle()), 0u);
        return output.fields();
    }

    // Declared first and so destroyed last, after the block and the event.
    testhost::Module module{testhost::pluginPath("ratefeed")};
    std::vector<uint64_t> block; // the instance, as a host would allocate it
    testhost::EventSem cancel;
};

TEST_F(RatefeedModule, AnnouncesItself) {
    const PluginInfo *info = module.GetInfo();
    EXPECT_STREQ(info->shortName, "CBR");
    EXPECT_EQ(info->instanceSize, 96u);
    EXPECT_STREQ(info->title, "Central Bank of the Rus. Fed.");
    EXPECT_STREQ(info->home, "http://www.cbr.ru/");
    EXPECT_NE(std::string(info->description).find("taxation and accounting"), std::string::npos);
}

TEST_F(RatefeedModule, DownloadsTheSelectedRates) {
    loopback::Server server{kSampleDocument};
    HostOverride host(server.port());
    // Set before StartInstance, because InitModule already asks for the currency word.
    testhost::Host::instance().translations = {{"rub", "RUB"}, {"Euro", "Euro (EUR)"}};
    // The list order, the double space and the lower-case "usd" all matter: found codes come in
    // the document's order, then the unmatched ones in list order, and "usd" does not match USD.
    StartInstance("JPY USD  EUR usd XAU");
    EXPECT_EQ(Result(), Fields{}); // nothing before the first download

    EXPECT_EQ(module.Update(instance(), cancel.handle()), 1u);
    EXPECT_EQ(Result(), (Fields{{"US Dollar", "USD 78,7384 RUB"},
                                {"Euro (EUR)", "EUR 91,6850 RUB"},
                                {"100 Japanese Yen", "JPY 50,4376 RUB"},
                                {"usd", "not in the bank's list"},
                                {"XAU", "not in the bank's list"}}));
    EXPECT_EQ(Result().size(), 5u) << "GetResult does not empty the list";
    EXPECT_EQ(module.Update(instance(), cancel.handle()), 0u) << "the next download is an hour away";

    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string &request = requests[0];
    EXPECT_EQ(request.rfind("GET /scripts/XML_daily_eng.asp HTTP/1.1\r\n", 0), 0u) << request;
    for (const char *header : {"User-Agent: eComStation\r\n",
                               "Accept: text/plain, text/html, text/xml, application/xml\r\n",
                               "Connection: close\r\n"})
        EXPECT_NE(request.find(header), std::string::npos) << header << " missing in\n" << request;

    FieldList stored;
    EXPECT_EQ(module.Store(instance(), stored.handle()), 0u);
    // Store writes one space after each code, the last included, so the double space of the
    // setting is gone.
    EXPECT_EQ(stored.fields(), (Fields{{"cbr.list", "JPY USD EUR usd XAU "}}));
    module.Done(instance());
}

// Each failure replaces the rates of an earlier download with the error
// text alone.
struct FailureCase {
    // Becomes part of the test's name, so letters, digits and underscores only.
    const char *name;
    bool refused; // true: nothing listens on the port; else the server answers 404
    std::string error;
};

void PrintTo(const FailureCase &c, std::ostream *out) { *out << c.name; }

class RatefeedFailure : public RatefeedModule, public testing::WithParamInterface<FailureCase> {};

TEST_P(RatefeedFailure, LeavesTheErrorAlone) {
    loopback::Server server{kSampleDocument};
    loopback::Server notFound{loopback::Script{
        loopback::Step::send(loopback::response(404, "Not Found", "<html>no such page</html>"))}};
    fakeclock::Set(100000);
    {
        // The inner scope ends this override before the failing one is made.
        HostOverride host(server.port());
        StartInstance("*");
        ASSERT_EQ(module.Update(instance(), cancel.handle()), 1u);
        ASSERT_EQ(Result().size(), 43u);
    }

    HostOverride failing(GetParam().refused ? loopback::unusedPort() : notFound.port());
    // Exactly one hour after the first download, the earliest time at which Update runs another.
    fakeclock::Set(100000 + kHour);
    ASSERT_EQ(module.Update(instance(), cancel.handle()), 1u);
    EXPECT_EQ(Result(), (Fields{{"ERROR", GetParam().error}}));
    module.Done(instance());
}

INSTANTIATE_TEST_SUITE_P(Downloads, RatefeedFailure,
                         testing::Values(FailureCase{"NotFound", false, "HTTP/1.1 404 Not Found"},
                                         FailureCase{"Refused", true, "Connection refused"}),
                         [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

} // namespace
