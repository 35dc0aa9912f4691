// metnocast.so as a host loads it, against the loopback server that
// METNOCAST_HOST names, on the test's own clock (fake_clock.h): the
// request the service's terms ask for, Expires honoured, If-Modified-Since
// sent while a forecast is held and a 304 keeping it.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_clock.h"
#include "loopback_server.h"
#include "plugin.h"
#include "test_host.h"

namespace {

using loopback::Step;
using testhost::FieldList;
using testhost::Fields;

// In milliseconds, the unit of the fake clock.
constexpr uint32_t kHour = 3600000;
constexpr char kModified[] = "Fri, 25 Dec 2026 11:42:17 GMT";

// Each header line, the last one included, ends in CR LF, so the block can be put among a reply's
// other headers. Last-Modified is the same in each reply, which lets the test look for one known
// If-Modified-Since.
std::string Head(const char *date, const char *expires) {
    return std::string("Date: ") + date + "\r\nExpires: " + expires + "\r\nLast-Modified: " + kModified + "\r\n";
}

// Loads the built module once per test and drives it through the plugin's own entry points. The
// order within a test is InitModule, Init, then Update and GetResult in turn, then Done;
// DoneModule follows in TearDown.
class MetnocastModule : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(module.ok()) << module.error();
        setenv("TZ", "UTC", 1);
        tzset();
        testhost::Host::instance().reset();
        // The size is rounded up to whole 8-byte words, so 100 bytes would take 13 words, or 104
        // bytes, with the alignment of uint64_t. The 0xAB filling stands for memory that a host
        // does not clear.
        block.assign((module.GetInfo()->instanceSize + 7) / 8, 0xABABABABABABABABu);
    }
    void TearDown() override {
        module.DoneModule();
        testhost::Host::instance().reset();
    }
    void *instance() { return block.data(); }

    // A failed assertion in here leaves only this helper, not the test that called it. The
    // instance goes into the one shared block, so an earlier one has to be ended with Done first.
    void StartInstance(const Fields &given) {
        module.InitModule(testhost::Host::instance().services());
        FieldList settings;
        for (const auto &[key, value] : given)
            settings.set(key, value);
        ASSERT_EQ(module.Init(settings.handle(), instance()), 0u);
    }

    // Reads the fields without moving the clock or calling Update, so it shows what the last
    // Update left behind.
    Fields Result() {
        FieldList output;
        DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
        EXPECT_EQ(module.GetResult(instance(), &prefs, output.handle()), 0u);
        return output.fields();
    }

    // Sets the clock and then asks for an update, so the module sees exactly this time. A result
    // of 1 means there is something new to show, an error included; 0 means that nothing was due.
    uint32_t UpdateAt(uint32_t ms) {
        fakeclock::Set(ms);
        return module.Update(instance(), cancel.handle());
    }

    testhost::Module module{testhost::pluginPath("metnocast")};
    std::vector<uint64_t> block; // the instance, as a host would allocate it
    testhost::EventSem cancel;
};

TEST_F(MetnocastModule, AnnouncesItsSourceAndLicence) {
    std::string description = module.GetInfo()->description;
    EXPECT_NE(description.find("MET Norway (CC BY 4.0)"), std::string::npos) << description;
}

TEST_F(MetnocastModule, AsksAsTheTermsRequire) {
    // Four scripts for the four requests expected: a forecast good for two hours, a 304 good for
    // half an hour, a 503, and a forecast without date headers.
    loopback::Server server{std::vector<loopback::Script>{
        {Step::send(loopback::response(200, "OK", loopback::fixture("metnocast/compact.json"),
                                       Head("Fri, 25 Dec 2026 12:00:00 GMT", "Fri, 25 Dec 2026 14:00:00 GMT")))},
        {Step::send(loopback::response(304, "Not Modified", "",
                                       Head("Fri, 25 Dec 2026 14:00:00 GMT", "Fri, 25 Dec 2026 14:30:00 GMT")))},
        {Step::send(loopback::response(503, "Service Unavailable", "busy"))},
        {Step::send(loopback::response(200, "OK", loopback::fixture("metnocast/compact.json")))}}};
    testhost::HostOverride host("METNOCAST_HOST", server.port());
    // The fake clock stands at 10 hours while the server's Date says 12:00. The two never agree,
    // so the test passes only if the module uses the span between Expires and Date, not Expires as
    // a time of its own.
    fakeclock::Set(10 * kHour);
    StartInstance({{"latitude", "59.913868"}, {"longitude", "10.752245"}, {"contact", "me@example.org"}});

    ASSERT_EQ(UpdateAt(10 * kHour), 1u);
    Fields forecast = Result();
    ASSERT_FALSE(forecast.empty());
    EXPECT_EQ(forecast.front(), (std::pair<std::string, std::string>{"Temperature", "-2C"}));
    EXPECT_EQ(UpdateAt(11 * kHour), 0u) << "an hour on, the reply has not expired yet";
    // Two hours from 10 are up at 12, so one millisecond earlier is still too soon, and the next
    // call, at 12 exactly, has to go out.
    EXPECT_EQ(UpdateAt(12 * kHour - 1), 0u);
    ASSERT_EQ(UpdateAt(12 * kHour), 1u) << "expired";
    EXPECT_EQ(Result(), forecast) << "a 304 keeps the forecast";
    // The 304 allowed only 30 minutes, yet at 12:30 nothing is asked: the least gap of an hour
    // outweighs the shorter span. At 13:00 the request does go out.
    EXPECT_EQ(UpdateAt(12 * kHour + kHour / 2), 0u) << "never more often than hourly";
    ASSERT_EQ(UpdateAt(13 * kHour), 1u);
    // The error takes the place of the forecast, which is not shown any longer although it was
    // still held a moment before.
    EXPECT_EQ(Result(), (Fields{{"ERROR", "HTTP/1.1 503 Service Unavailable"}}));
    ASSERT_EQ(UpdateAt(14 * kHour), 1u);
    EXPECT_EQ(Result(), forecast);

    std::vector<std::string> requests = server.requests();
    // The updates that returned 0 must not have reached the server at all, so four requests is the
    // exact number. It also guards the indexes used below.
    ASSERT_EQ(requests.size(), 4u);
    for (const std::string &request : requests) {
        // rfind with position 0 can match only at the very start, so this tests for a prefix. The
        // six-decimal coordinates from the settings appear here rounded to four.
        EXPECT_EQ(request.rfind("GET /weatherapi/locationforecast/2.0/compact?lat=59.9139&lon=10.7522 HTTP/1.1\r\n", 0),
                  0u)
            << request;
        EXPECT_NE(request.find("\r\nUser-Agent: infohost-metnocast/0.1.1 (me@example.org)\r\n"), std::string::npos)
            << request;
    }
    // Sent back exactly as the server wrote it in Last-Modified, since the text is compared and
    // not the time it means.
    const std::string conditional = std::string("\r\nIf-Modified-Since: ") + kModified + "\r\n";
    EXPECT_EQ(requests[0].find("If-Modified-Since"), std::string::npos) << requests[0];
    EXPECT_NE(requests[1].find(conditional), std::string::npos) << requests[1];
    EXPECT_NE(requests[2].find(conditional), std::string::npos) << "the 304 kept the forecast and its date";
    // The third reply was the 503, so there is no forecast a 304 could confirm. Asking
    // conditionally here could end with nothing to show.
    EXPECT_EQ(requests[3].find("If-Modified-Since"), std::string::npos) << "after an error nothing is held";
    module.Done(instance());
}

// Without a contact the service may refuse the request; the error then
// says what to set. With one, its refusal is its status line.
TEST_F(MetnocastModule, AForbiddenWithoutAContactSaysWhatToSet) {
    loopback::Server server{loopback::Script{Step::send(loopback::response(403, "Forbidden", "no"))}};
    testhost::HostOverride host("METNOCAST_HOST", server.port());
    // The key has to equal the module's English message letter for letter. Getting the translated
    // text back below shows that the message goes through the host's translation.
    testhost::Host::instance().translations = {
        {"403 Forbidden: MET Norway asks for a contact, set contact = your e-mail address", "нужен contact"}};
    fakeclock::Set(50 * kHour);
    StartInstance({{"latitude", "59.91"}, {"longitude", "10.75"}});
    ASSERT_EQ(UpdateAt(50 * kHour), 1u);
    EXPECT_EQ(Result(), (Fields{{"ERROR", "нужен contact"}}));
    // The second instance is built in the same block, so the first has to be ended before Init
    // writes over it.
    module.Done(instance());
    StartInstance({{"latitude", "59.91"}, {"longitude", "10.75"}, {"contact", "me@example.org"}});
    ASSERT_EQ(UpdateAt(52 * kHour), 1u);
    // With a contact set, the advice would be of no use, so the plain status line is expected, the
    // same form as for the 503 above.
    EXPECT_EQ(Result(), (Fields{{"ERROR", "HTTP/1.1 403 Forbidden"}}));
    module.Done(instance());
}

} // namespace
