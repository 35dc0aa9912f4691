// The entry points of daycast: settings, the address on the wire, the
// schedule, downloads and results.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "daily_plugin.h"
#include "daycast_state.h"
#include "hourly_schedule.h"
#include "loopback_server.h"
#include "owned_text.h"
#include "test_host.h"
#include "text.h"

namespace daycast {
namespace {

using testhost::Fields;

// Drives the plugin's entry points directly, without loading the shared library, against a
// recording host and a local server. The fixture owns a raw block that stands for the host's
// instance memory: Init turns it into an instance, Update fills it, GetResult and Store read it,
// and Done must run before the block is set up again. Tests of formatting skip Init and write the
// instance's fields by hand. The environment, the time locale, the host and the text allocator are
// shared by the whole process, so they are put back around each test.
constexpr unsigned char kFill = 0xAB; // what a new host block may hold

class Plugin : public testing::Test {
  protected:
    void SetUp() override {
        host().reset();
        std::setlocale(LC_TIME, "C");
        unsetenv(kHostOverrideVariable);
        // Every byte is non-zero, so a field that Init forgets to set shows up as a wrong value
        // instead of passing as 0.
        block_.assign(sizeof(DaycastInstance), kFill);
    }
    void TearDown() override {
        // Done may only see a block that Init accepted. In other tests the query pointer is still
        // fill bytes, which must not be released.
        if (initialised_)
            daycast::Done(block_.data());
        // This also runs after tests that never called InitModule, so DoneModule has to accept
        // that.
        daycast::DoneModule();
        SetTextAllocator(nullptr);
        unsetenv(kHostOverrideVariable);
    }

    static testhost::Host &host() { return testhost::Host::instance(); }
    DaycastInstance &instance() { return *reinterpret_cast<DaycastInstance *>(block_.data()); }

    // The variable is set before InitModule runs, so the module finds the local server's address
    // from the start. The server must already exist, because its port is part of the value.
    void StartModule(uint16_t port) {
        setenv(kHostOverrideVariable, ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
        daycast::InitModule(host().services());
    }

    // Init with the two settings (nullptr: not set).
    uint32_t InitWith(const char *query, const char *icao = nullptr) {
        testhost::FieldList settings;
        if (query != nullptr)
            settings.set(kQueryKey, query);
        if (icao != nullptr)
            settings.set(kFallbackKey, icao);
        uint32_t result = daycast::Init(settings.handle(), block_.data());
        // Remembered for TearDown: after a refused Init there is nothing for Done to release.
        initialised_ = result == INIT_READY;
        return result;
    }

    // The next Update is due at once.
    void MakeDue() { instance().lastFetch -= kHourlyInterval; }

    Fields Results(uint32_t flags = DISPLAY_CELSIUS, const char *suffix = "C") {
        DisplayPrefs prefs{0, flags, ""};
        // Copies the terminator only if it fits. "C" takes two bytes; "degC" would need five, is
        // capped at the four of the field, and so reaches GetResult unterminated.
        std::memcpy(prefs.suffix, suffix, std::min<std::size_t>(std::strlen(suffix) + 1, sizeof prefs.suffix));
        testhost::FieldList output;
        // GetResult returns 0 in every state tested here, also when it reports an error or no
        // days, so callers need to look only at the fields.
        EXPECT_EQ(daycast::GetResult(block_.data(), &prefs, output.handle()), 0u);
        return output.fields();
    }

    // Writes a record straight into the instance, as a finished download would leave it. It does
    // not touch dayCount; the caller must set that, or the day stays invisible.
    void SetDay(uint32_t index, const char *date, int32_t lowC, int32_t highC, int32_t lowF, int32_t highF,
                const char *conditions) {
        DayRecord &d = instance().area.days[index];
        TextCopy(d.date, sizeof d.date, date);
        d.lowCelsius = lowC;
        d.highCelsius = highC;
        d.lowFahrenheit = lowF;
        d.highFahrenheit = highF;
        TextCopy(d.conditions, sizeof d.conditions, conditions);
    }

    std::vector<unsigned char> block_;
    bool initialised_ = false;
};

// --- Init and Store ---

struct SettingCase {
    const char *name;
    const char *query; // nullptr: no "wundgr.query"
    const char *icao;  // nullptr: no "ICAO"
    uint32_t result;
    const char *stored; // what Store writes back under "wundgr.query"
};

// An empty query and an absent one differ: only the empty one falls back to "ICAO". The last query
// has 34 characters, of which 31 are kept, and Store gives back the cut text rather than the
// original.
const SettingCase kSettings[] = {
    {"station code", "UUEE", nullptr, INIT_READY, "UUEE"},
    {"place name", "Moscow, Russia", "KDEN", INIT_READY, "Moscow, Russia"},
    {"empty query takes ICAO", "", "UUEE", INIT_READY, "UUEE"},
    {"absent query ignores ICAO", nullptr, "UUEE", INIT_BAD_SETTINGS, nullptr},
    {"both empty", "", "", INIT_BAD_SETTINGS, nullptr},
    {"empty query, no ICAO", "", nullptr, INIT_BAD_SETTINGS, nullptr},
    {"cut to 31 characters", "0123456789012345678901234567890123", nullptr, INIT_READY,
     "0123456789012345678901234567890"},
};

TEST_F(Plugin, InitTakesTheQueryOrItsFallbackAndStoreWritesIt) {
    daycast::InitModule(host().services());
    for (const SettingCase &c : kSettings) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(InitWith(c.query, c.icao), c.result);
        // A refused Init leaves no instance to read, store or release.
        if (c.result != INIT_READY)
            continue;
        // In the first round the block still holds fill bytes, so a zero here proves that Init
        // wrote the field.
        EXPECT_EQ(instance().dayCount, 0u);
        EXPECT_EQ(instance().errorFlag, 0);
        EXPECT_TRUE(Results().empty());
        testhost::FieldList stored;
        // The old value is there to show that Store replaces the entry; a second entry with the
        // same key would fail the comparison.
        stored.set(kQueryKey, "old");
        EXPECT_EQ(daycast::Store(block_.data(), stored.handle()), 0u);
        EXPECT_EQ(stored.fields(), (Fields{{kQueryKey, c.stored}}));
        // The next round runs Init on the same block, which would lose the query this instance
        // owns. Clearing the flag keeps TearDown from calling Done a second time.
        daycast::Done(block_.data());
        initialised_ = false;
    }
}

void *NoMemory(std::size_t) {
    return nullptr;
}

TEST_F(Plugin, InitWithoutMemoryForTheQueryIsAResourceFailure) {
    // Must come before Init, which copies the query through this allocator. TearDown takes it out
    // again, so later tests get memory.
    SetTextAllocator(NoMemory);
    EXPECT_EQ(InitWith("UUEE"), static_cast<uint32_t>(INIT_NO_RESOURCE));
}

TEST_F(Plugin, InfoNamesTheService) {
    const PluginInfo *info = daycast::GetInfo();
    EXPECT_STREQ(info->shortName, "Wunderground");
    // Compares the pointers, not the characters: both fields share one string.
    EXPECT_EQ(info->title, info->shortName);
    EXPECT_STREQ(info->home, "http://www.wunderground.com/");
    // A host allocates the block from this number alone, so it must grow with the struct.
    EXPECT_EQ(info->instanceSize, sizeof(DaycastInstance));
}

// --- The address ---

struct QueryCase {
    const char *name;
    const char *query;
    const char *requestLine;
};

// Letters, digits and the marks - . _ ~ stay as they are; other bytes become a percent sign and
// two upper-case hex digits. Encoding goes byte by byte: the six Cyrillic letters are 12 bytes in
// UTF-8 and so 36 characters on the wire.
const QueryCase kQueries[] = {
    {"station code", "UUEE", "GET /auto/wui/geo/ForecastXML/index.xml?query=UUEE HTTP/1.1\r\n"},
    {"unreserved marks", "a-b.c_d~e", "GET /auto/wui/geo/ForecastXML/index.xml?query=a-b.c_d~e HTTP/1.1\r\n"},
    {"space and comma", "New York, NY", "GET /auto/wui/geo/ForecastXML/index.xml?query=New%20York%2C%20NY HTTP/1.1\r\n"},
    {"ampersand, equals, hash", "a&b=c#d", "GET /auto/wui/geo/ForecastXML/index.xml?query=a%26b%3Dc%23d HTTP/1.1\r\n"},
    {"slash, percent, plus", "x/y%z+", "GET /auto/wui/geo/ForecastXML/index.xml?query=x%2Fy%25z%2B HTTP/1.1\r\n"},
    {"Cyrillic UTF-8", "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0",
     "GET /auto/wui/geo/ForecastXML/index.xml?query=%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0 HTTP/1.1\r\n"},
};

TEST_F(Plugin, SendsTheQueryPercentEncoded) {
    loopback::Server server({loopback::Step::send(loopback::response(404, "Not Found", ""))});
    StartModule(server.port());
    for (const QueryCase &c : kQueries) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(InitWith(c.query), static_cast<uint32_t>(INIT_READY));
        std::size_t before = server.requests().size();
        // The 404 still counts as an update, since the host now has an error to show. Each round
        // starts with a new Init, so its first Update is due without waiting for the hour.
        EXPECT_EQ(daycast::Update(block_.data(), 0), 1u);
        std::vector<std::string> requests = server.requests();
        // Exactly one more request than before, so back() below is the one this round sent.
        ASSERT_EQ(requests.size(), before + 1);
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(requests.back().rfind(c.requestLine, 0), 0u) << requests.back();
        daycast::Done(block_.data());
        initialised_ = false;
    }
}

TEST_F(Plugin, AnAddressBeyondTheCyclesBufferAsksNothing) {
    loopback::Server server({loopback::Step::send(loopback::response(200, "OK", ""))});
    StartModule(server.port());
    ASSERT_EQ(InitWith("UUEE"), static_cast<uint32_t>(INIT_READY));
    instance().errorFlag = 1; // a download that does not start still clears it
    // Only a query longer than any setting can give reaches this: 700
    // blanks are 2100 bytes encoded.
    std::free(instance().query);
    instance().query = OwnedTextCopy(std::string(700, ' ').c_str());
    ASSERT_NE(instance().query, nullptr);
    // 0 tells the host that there is nothing new to show.
    EXPECT_EQ(daycast::Update(block_.data(), 0), 0u);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(instance().errorFlag, 0);
    // The temporary name is requested before the address turns out too long, so this early exit
    // has a file to remove as well.
    ASSERT_EQ(host().tempNamesGiven.size(), 1u);
    EXPECT_NE(access(host().tempNamesGiven[0].c_str(), F_OK), 0); // the file is gone
}

TEST(ComposeAddress, FailsWhenTheEncodedQueryDoesNotFit) {
    const char prefix[] = "http://h/p?query=";
    // The prefix has 17 characters, so room is 18. A blank becomes "%20" and needs 21 bytes in
    // all: room + 3 just fits, room + 2 does not.
    const std::size_t room = sizeof prefix; // the prefix and a terminator
    char url[32];
    EXPECT_EQ(ComposeAddress(url, room + 3, prefix, " "), 1u);
    EXPECT_STREQ(url, "http://h/p?query=%20");
    EXPECT_EQ(ComposeAddress(url, room + 2, prefix, " "), 0u);
    // On failure the buffer is left as an empty string, never as a shortened address that could be
    // requested.
    EXPECT_STREQ(url, "");
    EXPECT_EQ(ComposeAddress(url, room, prefix, "A"), 0u);
    // Even an empty query needs the terminator: 17 bytes hold the prefix but not its end.
    EXPECT_EQ(ComposeAddress(url, room - 1, prefix, ""), 0u);
    EXPECT_EQ(ComposeAddress(url, room + 1, prefix, "A"), 1u);
    EXPECT_STREQ(url, "http://h/p?query=A");
}

// The service host stays unless the override is a host.
TEST(MakeAddressPrefix, OverrideOnlyWhenAHost) {
    char prefix[kPrefixSize];
    MakeAddressPrefix(prefix, "127.0.0.1:8080");
    EXPECT_STREQ(prefix, "http://127.0.0.1:8080/auto/wui/geo/ForecastXML/index.xml?query=");
    // The same buffer is used again, so the result also shows that nothing of the earlier override
    // remains.
    MakeAddressPrefix(prefix, "evil/path?");
    EXPECT_STREQ(prefix, "http://api.wunderground.com/auto/wui/geo/ForecastXML/index.xml?query=");
}

// --- Downloads and the schedule ---

TEST_F(Plugin, DownloadsTheForecastHourly) {
    loopback::Server server(
        {loopback::Step::send(loopback::response(200, "OK", loopback::fixture("daycast/three.xml")))});
    StartModule(server.port());
    ASSERT_EQ(InitWith("UUEE"), static_cast<uint32_t>(INIT_READY));
    EXPECT_EQ(daycast::Update(block_.data(), 0), 1u);
    EXPECT_EQ(instance().dayCount, 3u);
    EXPECT_EQ(daycast::Update(block_.data(), 0), 0u); // within the hour
    EXPECT_EQ(server.connections(), 1);
    // The second Update returned before asking the host for a temporary file.
    EXPECT_EQ(host().tempNamesGiven.size(), 1u);
    // Three days of three fields each, and two separators between them: 3 * 3 + 2 = 11.
    EXPECT_EQ(Results().size(), 11u);
}

TEST_F(Plugin, AFailedDownloadShowsOnlyItsError) {
    loopback::Server server({loopback::Step::send(loopback::response(503, "Service Unavailable", "busy"))});
    StartModule(server.port());
    ASSERT_EQ(InitWith("UUEE"), static_cast<uint32_t>(INIT_READY));
    // Stands for a day left by an earlier download; it must not appear beside or instead of the
    // error.
    SetDay(0, "old", 1, 2, 3, 4, "Clear");
    instance().dayCount = 1;
    EXPECT_EQ(daycast::Update(block_.data(), 0), 1u);
    EXPECT_EQ(Results(), (Fields{{"ERROR", "HTTP/1.1 503 Service Unavailable"}}));
    // Within the hour nothing changes, the error flag included.
    EXPECT_EQ(daycast::Update(block_.data(), 0), 0u);
    EXPECT_EQ(instance().errorFlag, 1);
}

// A reply that cannot be read is no fresh forecast: the host is shown
// nothing, and no error.
TEST_F(Plugin, AnUnreadableReplyAfterAGoodOneShowsNothing) {
    // One script for each connection, used in order, so the second download gets the unreadable
    // text.
    loopback::Server server(std::vector<loopback::Script>{
        {loopback::Step::send(loopback::response(200, "OK", loopback::fixture("daycast/three.xml")))},
        {loopback::Step::send(loopback::response(200, "OK", loopback::fixture("daycast/not_xml.txt")))},
    });
    StartModule(server.port());
    ASSERT_EQ(InitWith("UUEE"), static_cast<uint32_t>(INIT_READY));
    ASSERT_EQ(daycast::Update(block_.data(), 0), 1u);
    EXPECT_EQ(Results().size(), 11u);
    MakeDue(); // the next hour
    // Returns 1 although no day was read: the host has to redraw, because the old days are gone.
    ASSERT_EQ(daycast::Update(block_.data(), 0), 1u);
    EXPECT_EQ(instance().errorFlag, 0);
    // The reader leaves dayCount alone when a file cannot be parsed, so this holds only if the old
    // days are dropped apart from it. Otherwise the stale forecast would look like a fresh one.
    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(Plugin, AnUnreadableDocumentAfterAnErrorShowsNothing) {
    loopback::Server server(std::vector<loopback::Script>{
        {loopback::Step::send(loopback::response(200, "OK", loopback::fixture("daycast/three.xml")))},
        {loopback::Step::close()}, // no answer at all
        {loopback::Step::send(loopback::response(200, "OK", loopback::fixture("daycast/not_xml.txt")))},
    });
    StartModule(server.port());
    ASSERT_EQ(InitWith("UUEE"), static_cast<uint32_t>(INIT_READY));
    EXPECT_EQ(daycast::Update(block_.data(), 0), 1u);
    EXPECT_EQ(Results().size(), 11u);
    MakeDue();
    EXPECT_EQ(daycast::Update(block_.data(), 0), 1u);
    Fields error = Results();
    ASSERT_EQ(error.size(), 1u);
    // Only the key is checked, because the wording for a dropped connection is not fixed by this
    // test.
    EXPECT_EQ(error[0].first, "ERROR");
    MakeDue();
    EXPECT_EQ(daycast::Update(block_.data(), 0), 1u);
    EXPECT_EQ(instance().errorFlag, 0);
    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(server.connections(), 3);
}

// --- Results ---

struct TemperatureCase {
    const char *name;
    uint32_t flags;
    const char *suffix;
    int32_t lowC, highC, lowF, highF;
    const char *text;
};

// A missing side leaves its place empty but keeps the two dots, and 0 is a real temperature. The
// Celsius flag alone selects the pair, whatever other bits are set, and missing Fahrenheit values
// are not replaced by the Celsius ones.
const TemperatureCase kTemperatures[] = {
    {"both sides", DISPLAY_CELSIUS, "C", -3, 5, 27, 41, "-3..5C"},
    {"no low", DISPLAY_CELSIUS, "C", NO_TEMPERATURE, 5, 27, 41, "..5C"},
    {"no high", DISPLAY_CELSIUS, "C", -3, NO_TEMPERATURE, 27, 41, "-3..C"},
    {"neither", DISPLAY_CELSIUS, "C", NO_TEMPERATURE, NO_TEMPERATURE, 27, 41, "..C"},
    {"Fahrenheit pair", 0, "F", -3, 5, 27, 41, "27..41F"},
    {"Fahrenheit without values", 0, "F", -3, 5, NO_TEMPERATURE, NO_TEMPERATURE, "..F"},
    {"other flag bits", 1 | 4, "F", -3, 5, 27, 41, "27..41F"},
    {"empty suffix", DISPLAY_CELSIUS, "", -3, 5, 27, 41, "-3..5"},
    {"three-character suffix", DISPLAY_CELSIUS, "deg", -30, -25, 27, 41, "-30..-25deg"},
    {"four bytes, no terminator", DISPLAY_CELSIUS, "degC", 0, 1, 27, 41, "0..1degC"},
};

TEST_F(Plugin, FormatsTheTemperaturePair) {
    for (const TemperatureCase &c : kTemperatures) {
        SCOPED_TRACE(c.name);
        // Init is not called here, so the two fields GetResult depends on are set by hand. The
        // query pointer is still fill bytes, and GetResult must not follow it.
        instance().errorFlag = 0;
        instance().dayCount = 1;
        SetDay(0, "5.06.2026, Fri", c.lowC, c.highC, c.lowF, c.highF, "Fog");
        EXPECT_EQ(Results(c.flags, c.suffix),
                  (Fields{{"Time", "5.06.2026, Fri"}, {"Temperature", c.text}, {"Falls", "Fog"}}));
    }
}

TEST_F(Plugin, ReportsEachDayInOrder) {
    instance().errorFlag = 0;
    instance().dayCount = 3;
    SetDay(0, "day 1", -3, 5, 27, 41, "Snow");
    SetDay(1, "day 2", NO_TEMPERATURE, 2, 30, 36, "");
    SetDay(2, "day 3", 0, NO_TEMPERATURE, 32, 35, "Sleet");
    // The "-" pair stands between days, not after the last one. Empty conditions still give a
    // "Falls" field, so each day keeps its three fields.
    EXPECT_EQ(Results(), (Fields{
                             {"Time", "day 1"}, {"Temperature", "-3..5C"}, {"Falls", "Snow"}, {"-", "-"},
                             {"Time", "day 2"}, {"Temperature", "..2C"},   {"Falls", ""},     {"-", "-"},
                             {"Time", "day 3"}, {"Temperature", "0..C"},   {"Falls", "Sleet"},
                         }));
}

TEST_F(Plugin, AnErrorTextReplacesTheDays) {
    // The count stays at 3 to show that the error flag is looked at first.
    instance().dayCount = 3;
    instance().errorFlag = 1;
    TextCopy(instance().area.errorText, kRecordAreaSize, "Connection refused");
    EXPECT_EQ(Results(), (Fields{{"ERROR", "Connection refused"}}));
}

} // namespace
} // namespace daycast
