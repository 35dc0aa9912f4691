// The entry points of sixcast: settings, schedule, downloads and results.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ecshttp.h"
#include "forecast_plugin.h"
#include "forecast_reader.h"
#include "loopback_server.h"
#include "service_host.h"
#include "sixcast_state.h"
#include "test_host.h"
#include "text.h"

namespace sixcast {
namespace {

using testhost::Fields;

// Calls sixcast's entry points as a host does, on a raw block of memory and with a time of day set
// by the test. Update decides from that time whether a download is due and leaves records or an
// error text in the instance; GetResult turns either into fields. The schedule tests use a port
// where nothing listens, so each due Update fails at once yet counts as a download. Most GetResult
// tests write the records into the instance themselves. The test host and an environment variable
// outlive a test, so the fixture resets both.
constexpr unsigned char kFill = 0xAB; // what a new host block may hold

// Keeps the block and whether Init accepted it. A test that calls Done itself must clear
// initialised_, or TearDown would release the same instance twice.
class Plugin : public testing::Test {
  protected:
    void SetUp() override {
        host().reset();
        // Fixes the date order the downloads are shown in: the C locale puts the month first.
        std::setlocale(LC_TIME, "C");
        // A value from the surrounding environment would otherwise send the requests elsewhere.
        unsetenv(kHostOverrideVariable);
        block_.assign(sizeof(SixcastInstance), kFill);
    }
    void TearDown() override {
        // After a refused Init the block still holds fill bytes, which Done would take for
        // handles. Done also has to precede DoneModule.
        if (initialised_)
            sixcast::Done(block_.data());
        sixcast::DoneModule();
        unsetenv(kHostOverrideVariable);
    }

    static testhost::Host &host() { return testhost::Host::instance(); }
    // Meaningful only after a successful Init; before that each member reads as 0xAB bytes.
    SixcastInstance &instance() { return *reinterpret_cast<SixcastInstance *>(block_.data()); }

    // InitModule with downloads going to host (empty: the service's own).
    void StartModule(const std::string &serviceHost = {}) {
        // With an empty argument the variable stays unset, as SetUp left it.
        if (!serviceHost.empty())
            setenv(kHostOverrideVariable, serviceHost.c_str(), 1);
        sixcast::InitModule(host().services());
    }
    // The connection is refused at once, so Update ends without a server and still returns 1.
    void StartModuleRefused() { StartModule("127.0.0.1:" + std::to_string(loopback::unusedPort())); }

    // Init with "rp5.id" set to id (nullptr: not set).
    uint32_t InitWith(const char *id) {
        // The list ends with this function, so Init has to keep the id itself.
        testhost::FieldList settings;
        if (id != nullptr)
            settings.set(kSettingKey, id);
        uint32_t result = sixcast::Init(settings.handle(), block_.data());
        initialised_ = result == INIT_READY;
        return result;
    }

    uint32_t UpdateAt(uint32_t hour, uint32_t minute) {
        // The minute comes first in TimeOfDay, the reverse of this function's arguments.
        host().now = TimeOfDay{minute, hour};
        return sixcast::Update(block_.data(), 0);
    }

    Fields Results(uint32_t flags = DISPLAY_CELSIUS, const char *suffix = "C") {
        DisplayPrefs prefs{0, flags, ""};
        TextCopy(prefs.suffix, sizeof prefs.suffix, suffix);
        testhost::FieldList output;
        EXPECT_EQ(sixcast::GetResult(block_.data(), &prefs, output.handle()), 0u);
        return output.fields();
    }

    // The index is not checked against recordCount.
    ForecastRecord &Record(uint32_t index) { return instance().area.records[index]; }
    void SetRecord(uint32_t index, const char *time, int32_t temperature, int32_t direction, const char *velocity,
                   int32_t falls) {
        // Clears the record first, so nothing of an earlier case remains, and gives the fields
        // that no test varies fixed texts. It leaves recordCount alone; the caller sets it, or
        // GetResult does not show the record.
        ForecastRecord &r = Record(index);
        ClearRecord(r);
        TextCopy(r.time, sizeof r.time, time);
        TextCopy(r.cloudCover, sizeof r.cloudCover, "40%");
        TextCopy(r.pressure, sizeof r.pressure, "752 mm Hg");
        r.temperature = temperature;
        TextCopy(r.humidity, sizeof r.humidity, "81%");
        r.windDirection = direction;
        TextCopy(r.windVelocity, sizeof r.windVelocity, velocity);
        r.falls = falls;
    }

    std::vector<unsigned char> block_;
    bool initialised_ = false;
};

// --- Init and Store ---

struct SettingCase {
    const char *value; // nullptr: no "rp5.id" at all
    uint32_t result;
    // Not looked at when Init refuses the setting.
    const char *stored; // what Store writes back
};

// Leading spaces and a plus sign are passed over, and digits are read up to the first other
// character, so "274abc" is 274 and "00042" is stored as "42". At least one digit is needed, and
// any minus sign is refused, even in "-0". The largest id is 4294967295; one more would wrap to 0
// in 32 bits, so it is refused instead.
const SettingCase kSettings[] = {
    {"274", INIT_READY, "274"},   {"  274", INIT_READY, "274"}, {"274abc", INIT_READY, "274"},
    {"00042", INIT_READY, "42"},  {"", INIT_BAD_SETTINGS, ""},  {"abc", INIT_BAD_SETTINGS, ""},
    {" x1", INIT_BAD_SETTINGS, ""}, {nullptr, INIT_BAD_SETTINGS, ""}, {"-", INIT_BAD_SETTINGS, ""},
    {"+5", INIT_READY, "5"},      {"4294967295", INIT_READY, "4294967295"},
    // Out of range: each would name another place.
    {"-5", INIT_BAD_SETTINGS, ""}, {"-0", INIT_BAD_SETTINGS, ""}, {" -274", INIT_BAD_SETTINGS, ""},
    {"4294967296", INIT_BAD_SETTINGS, ""}, {"99999999999999999999", INIT_BAD_SETTINGS, ""},
};

TEST_F(Plugin, InitReadsTheLocationIdAndStoreWritesItBack) {
    StartModule();
    for (const SettingCase &c : kSettings) {
        SCOPED_TRACE(c.value != nullptr ? std::string("\"") + c.value + "\"" : "missing");
        // A fresh fill for each case, so that a refused Init can be shown to leave every byte as
        // it was.
        block_.assign(sizeof(SixcastInstance), kFill);
        ASSERT_EQ(InitWith(c.value), c.result);
        if (c.result != INIT_READY) {
            EXPECT_EQ(std::vector<unsigned char>(sizeof(SixcastInstance), kFill), block_) << "Init changed the block";
            continue;
        }
        testhost::FieldList settings;
        EXPECT_EQ(sixcast::Store(block_.data(), settings.handle()), 0u);
        EXPECT_EQ(settings.fields(), (Fields{{"rp5.id", c.stored}}));
        // No time is chosen yet, which is what makes the first Update download at once.
        EXPECT_EQ(instance().nextSlot, kNoSlot);
        // Released here because the next round overwrites the block, and the handle of the header
        // list with it.
        sixcast::Done(block_.data());
        initialised_ = false;
    }
}

TEST_F(Plugin, InitMakesTheRequestHeadersAndDoneReleasesThem) {
    StartModule();
    ASSERT_EQ(InitWith("274"), INIT_READY);
    // Copied out first, because the handle is needed after Done has finished with the instance.
    uint32_t headers = instance().headers;
    ASSERT_NE(headers, FIELD_LIST_NONE);
    EXPECT_EQ(testhost::fieldsOf(headers), (Fields{{"User-Agent", "eComStation"},
                              {"Accept", "text/plain, text/html, text/xml, application/xml"},
                              {"Connection", "close"}}));
    sixcast::Done(block_.data());
    initialised_ = false;
    uint32_t count = 0;
    // A non-zero return means that the handle no longer names a list.
    EXPECT_NE(HTTPClntReqFldCount(headers, &count), 0u) << "the header list is still there";
}

TEST_F(Plugin, AServiceHostOverrideOnlyReplacesTheHost) {
    // One character more than the longest host accepted.
    const std::string tooLong(kMaxServiceHost + 1, 'a');
    // A host name or address, with or without a port, is taken as it stands. A value with a path,
    // a scheme or a space is dropped whole, not trimmed to its usable part, as is one that is
    // empty, too long or null; the service's own host then stands.
    const std::pair<const char *, const char *> cases[] = {
        {"127.0.0.1:8080", "http://127.0.0.1:8080/xml.php?id="},
        {"[::1]:80", "http://[::1]:80/xml.php?id="},
        {"mirror.example", "http://mirror.example/xml.php?id="},
        {"", "http://rp5.ru/xml.php?id="},
        {"evil/path?id=1#", "http://rp5.ru/xml.php?id="},
        {"http://127.0.0.1", "http://rp5.ru/xml.php?id="},
        {"a b", "http://rp5.ru/xml.php?id="},
        {tooLong.c_str(), "http://rp5.ru/xml.php?id="},
        {nullptr, "http://rp5.ru/xml.php?id="},
    };
    for (const auto &[override, prefix] : cases) {
        SCOPED_TRACE(override != nullptr ? override : "unset");
        char made[kPrefixSize];
        MakeRequestPrefix(made, override);
        EXPECT_STREQ(made, prefix);
    }
}

// --- the schedule ---

struct FirstUpdateCase {
    uint32_t hour, minute;
    // The hour is in the high byte and the minute in the low one: 0x410 is 04:16 and 0x1410 is
    // 20:16.
    uint32_t slot; // chosen by the first Update, which downloads at once
};

// The four times are 04:16, 08:16, 16:16 and 20:16. The one chosen lies strictly after now, so
// 04:15 gives 04:16, but 04:16 itself gives 08:16. From 20:16 on, the next is 04:16 of the
// following day.
const FirstUpdateCase kFirstUpdates[] = {
    {3, 0, 0x410},     {0, 0, 0x410},   {4, 15, 0x410},    {4, 16, 0x810},  {8, 15, 0x810}, {8, 16, 0x1010},
    {12, 0, 0x1010},   {16, 15, 0x1010}, {16, 16, 0x1410}, {20, 15, 0x1410}, {20, 16, 0x410}, {23, 59, 0x410},
};

TEST_F(Plugin, TheFirstUpdateDownloadsAndChoosesTheNextTime) {
    StartModuleRefused();
    for (const FirstUpdateCase &c : kFirstUpdates) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        // A new Init for each row, because only an instance without a chosen time downloads
        // regardless of the hour.
        ASSERT_EQ(InitWith("274"), INIT_READY);
        EXPECT_EQ(UpdateAt(c.hour, c.minute), 1u);
        EXPECT_EQ(instance().nextSlot, c.slot);
        sixcast::Done(block_.data());
        initialised_ = false;
    }
}

// The rows run in order on one instance, so each depends on the time and slot left by the row
// before it; a new row can change what later rows must expect.
struct ScheduleStep {
    uint32_t hour, minute;
    uint32_t result; // 1: a download ran
    uint32_t slot;   // next slot afterwards
};

// A time that came since the previous Update, however long ago, is made
// up by one download; the next time is the first after now.
const ScheduleStep kDays[] = {
    {3, 0, 1, 0x410},
    {4, 17, 1, 0x810},   // 04:16 passed since 03:00
    {4, 17, 0, 0x810},   // once per minute
    {9, 0, 1, 0x1010},   // 08:16 was missed
    {16, 15, 0, 0x1010},
    {16, 16, 1, 0x1410}, // on time
    {16, 16, 0, 0x1410},
    {20, 16, 1, 0x410},
    {23, 30, 0, 0x410},  // 04:16 is tomorrow's
    {23, 59, 0, 0x410},
    {0, 1, 0, 0x410},    // over midnight, still before it
    {4, 15, 0, 0x410},
    {12, 0, 1, 0x1010},  // asleep over 04:16 and 08:16: one download
    {20, 15, 1, 0x1410}, // a long round over 16:16
    {22, 0, 1, 0x410},   // 20:16 was missed
    {5, 0, 1, 0x810},    // asleep over midnight and 04:16
    {4, 0, 1, 0x410},    // asleep nearly a day: three times passed, one download
};

// Update is given a time of day without a date, so a time earlier than the previous one means that
// midnight has passed: 23:59 to 00:01 is two minutes, and 05:00 to 04:00 is twenty-three hours.
TEST_F(Plugin, ATimeThatPassedSinceThePreviousUpdateIsMadeUpOnce) {
    StartModuleRefused();
    ASSERT_EQ(InitWith("274"), INIT_READY);
    for (const ScheduleStep &step : kDays) {
        SCOPED_TRACE(std::to_string(step.hour) + ":" + std::to_string(step.minute));
        EXPECT_EQ(UpdateAt(step.hour, step.minute), step.result);
        EXPECT_EQ(instance().nextSlot, step.slot);
    }
}

// A week of Updates every minute on a machine asleep from 00:00 to 07:00:
// 04:16 is made up at 07:00, and every day has its four downloads.
TEST_F(Plugin, AWeekWithNightsAsleepKeepsFourDownloadsADay) {
    StartModuleRefused();
    ASSERT_EQ(InitWith("274"), INIT_READY);
    ASSERT_EQ(UpdateAt(7, 0), 1u); // the first, at once
    for (int day = 0; day < 7; ++day) {
        SCOPED_TRACE("day " + std::to_string(day));
        std::vector<std::string> downloads;
        // Day 0 begins at 07:01 because the first download above used 07:00. Later days jump from
        // 23:59 straight to 07:00, which is the time asleep.
        for (uint32_t minute = day == 0 ? 7 * 60 + 1 : 7 * 60; minute < 24 * 60; ++minute)
            if (UpdateAt(minute / 60, minute % 60) == 1)
                downloads.push_back(std::to_string(minute / 60) + ":" + std::to_string(minute % 60));
        // Hour and minute are written without padding, so 07:00 appears as "7:0". Day 0 lists
        // three because its fourth download ran before the loop.
        std::vector<std::string> expected = {"8:16", "16:16", "20:16"};
        if (day > 0)
            expected.insert(expected.begin(), "7:0");
        EXPECT_EQ(downloads, expected);
    }
}

// --- GetResult ---

TEST_F(Plugin, GetResultRightAfterInitAddsNothing) {
    StartModule();
    ASSERT_EQ(InitWith("274"), INIT_READY);
    // The block was full of 0xAB before Init, so an empty result shows that Init itself set the
    // record count and the error flag.
    EXPECT_TRUE(Results().empty());
}

// The dash field stands between two records and not after the last. The second record has no word
// for its falls, yet the field stays, with an empty value.
TEST_F(Plugin, RecordsAreSeparatedByDashes) {
    StartModule();
    ASSERT_EQ(InitWith("274"), INIT_READY);
    SetRecord(0, "5.03.2009 09:00", -3, kSouthWest, "4 m/sec", kSnowWithRain);
    SetRecord(1, "5.03.2009 15:00", 1, kEast, "6 m/sec", kNoWord);
    instance().recordCount = 2;
    EXPECT_EQ(Results(), (Fields{{"Time", "5.03.2009 09:00"},
                                 {"Cloud Cover", "40%"},
                                 {"Pressure", "752 mm Hg"},
                                 {"Temperature", "-3C"},
                                 {"Humidity", "81%"},
                                 {"Wind", "south-west, 4 m/sec"},
                                 {"Falls", "snow with a rain"},
                                 {"-", "-"},
                                 {"Time", "5.03.2009 15:00"},
                                 {"Cloud Cover", "40%"},
                                 {"Pressure", "752 mm Hg"},
                                 {"Temperature", "1C"},
                                 {"Humidity", "81%"},
                                 {"Wind", "east, 6 m/sec"},
                                 {"Falls", ""}}));
}

struct TemperatureCase {
    uint32_t flags;
    const char *suffix;
    int32_t celsius;
    const char *shown; // nullptr: no "Temperature" field
    // Celsius values the host is asked to convert, in order; empty when it must not be asked.
    std::vector<int32_t> conversions; // slot 4 calls
};

// The host converts and the suffix is merely appended: -3 becomes 26.6 and is shown as 27, and
// "deg" still gives 68 for 20 because the flag decides, not the suffix. A record without a
// temperature has no such field and causes no conversion.
const TemperatureCase kTemperatures[] = {
    {DISPLAY_CELSIUS, "C", -3, "-3C", {}},
    {0, "F", -3, "27F", {-3}},
    {0, "deg", 20, "68deg", {20}},
    {DISPLAY_CELSIUS, "deg", 0, "0deg", {}},
    {DISPLAY_CELSIUS, "", 5, "5", {}},
    {1 | 4, "F", 10, "50F", {10}}, // only the Celsius bit counts
    {0, "F", NO_TEMPERATURE, nullptr, {}},
    {DISPLAY_CELSIUS, "C", NO_TEMPERATURE, nullptr, {}},
};

TEST_F(Plugin, TemperaturesFollowTheDisplay) {
    StartModule();
    ASSERT_EQ(InitWith("274"), INIT_READY);
    for (const TemperatureCase &c : kTemperatures) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + c.suffix + " " + std::to_string(c.celsius));
        // The host keeps its calls from one case to the next, so the comparison below needs an
        // empty list.
        host().displayCalls.clear();
        SetRecord(0, "t", c.celsius, kNord, "3 m/sec", kRain);
        instance().recordCount = 1;
        Fields expected{{"Time", "t"}, {"Cloud Cover", "40%"}, {"Pressure", "752 mm Hg"}};
        // The field is left out from the middle; the others keep their order.
        if (c.shown != nullptr)
            expected.emplace_back("Temperature", c.shown);
        expected.insert(expected.end(), {{"Humidity", "81%"}, {"Wind", "nord, 3 m/sec"}, {"Falls", "rain"}});
        EXPECT_EQ(Results(c.flags, c.suffix), expected);
        EXPECT_EQ(host().displayCalls, c.conversions);
    }
}

TEST_F(Plugin, WindIsCutTo31Bytes) {
    // Set before StartModule, so that the words are there from InitModule on.
    host().translations["south-west"] = "south-south-westerly wind"; // 25 characters
    host().translations["north-west"] = "северо-северо-западный";     // 42 bytes of UTF-8
    host().translations["south-east"] = "юго-западный";               // 23 bytes
    StartModule();
    ASSERT_EQ(InitWith("274"), INIT_READY);
    // Direction, comma, space and velocity share 31 bytes: 25 for the long English words, 2 for
    // the separator, and 4 left for "14 m". Without a direction the separator still leads. In the
    // first Russian case 30 bytes are used when a two-byte letter no longer fits, so only the
    // comma follows.
    const struct {
        int32_t direction;
        const char *velocity;
        const char *wind;
    } cases[] = {
        {kNoWord, "3 m/sec", ", 3 m/sec"},
        {kNorthEast, "3 m/sec", "north-east, 3 m/sec"},
        {kSouthWest, "14 m/sec", "south-south-westerly wind, 14 m"},
        // Translated words lose whole characters only.
        {kNorthWest, "3 m/sec", "северо-северо-за,"},    // "п" would be split; the comma fills the byte
        {kSouthEast, "1 м/сек", "юго-западный, 1 м/"},  // 30 bytes: "с" would be split
        // A velocity that is not UTF-8 (the document's windows-1251) is cut at the byte.
        {kSouthWest, "14 \xEC/\xF1", "south-south-westerly wind, 14 \xEC"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wind);
        SetRecord(0, "t", 1, c.direction, c.velocity, kNoWord);
        instance().recordCount = 1;
        Fields fields = Results();
        // Fatal, because the next line takes the sixth field by its index.
        ASSERT_EQ(fields.size(), 7u);
        EXPECT_EQ(fields[5], (std::pair<std::string, std::string>{"Wind", c.wind}));
    }
}

TEST_F(Plugin, AnErrorIsTheOnlyResult) {
    StartModule();
    ASSERT_EQ(InitWith("274"), INIT_READY);
    SetRecord(0, "t", 1, kNord, "3 m/sec", kRain);
    SetRecord(1, "t", 1, kNord, "3 m/sec", kRain);
    instance().recordCount = 2;
    // The flag alone decides: recordCount is still 2, yet no record may be shown.
    instance().errorFlag = 1;
    TextCopy(instance().area.errorText, kRecordAreaSize, "Connection refused");
    EXPECT_EQ(Results(), (Fields{{"ERROR", "Connection refused"}}));
}

// --- downloads ---

std::string Served(const std::string &fixture) {
    return loopback::response(200, "OK", loopback::fixture("sixcast/" + fixture));
}

// What forecast.xml gives in Celsius. The dates are month first because of the locale SetUp chose.
const Fields kForecastFields = {
    {"Time", "3/5/2009 09:00"}, {"Cloud Cover", "40%"},    {"Pressure", "752 mm Hg"},
    {"Temperature", "-3C"},     {"Humidity", "81%"},       {"Wind", "south-west, 4 m/sec"},
    {"Falls", "snow with a rain"}, {"-", "-"},             {"Time", "3/5/2009 15:00"},
    {"Cloud Cover", "100%"},    {"Pressure", "749 mm Hg"}, {"Temperature", "1C"},
    {"Humidity", "93%"},        {"Wind", "east, 6 m/sec"}, {"Falls", "snow"},
};

TEST_F(Plugin, DownloadsTheForecastOfTheLocation) {
    loopback::Server server({loopback::Step::send(Served("forecast.xml"))});
    StartModule("127.0.0.1:" + std::to_string(server.port()));
    ASSERT_EQ(InitWith("274"), INIT_READY);
    // No server time has to be waited for: the first Update after Init downloads at any hour.
    EXPECT_EQ(UpdateAt(12, 0), 1u);
    EXPECT_EQ(Results(), kForecastFields);
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Finding the text at position 0 means the request begins with it; the id comes from the
    // setting.
    EXPECT_EQ(requests[0].rfind("GET /xml.php?id=274 HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("User-Agent: eComStation\r\n"), std::string::npos) << requests[0];
}

TEST_F(Plugin, NoStaleRecordsAfterAnErrorText) {
    // One script for each connection, in order: a good forecast, an HTTP error and a body that is
    // not XML.
    loopback::Server server(std::vector<loopback::Script>{
        {loopback::Step::send(Served("forecast.xml"))},
        {loopback::Step::send(loopback::response(404, "Not Found", "gone"))},
        {loopback::Step::send(Served("not_xml.txt"))},
    });
    StartModule("127.0.0.1:" + std::to_string(server.port()));
    ASSERT_EQ(InitWith("274"), INIT_READY);

    ASSERT_EQ(UpdateAt(12, 0), 1u);
    EXPECT_EQ(Results(), kForecastFields);
    // 16:16 is the time chosen by the Update at 12:00; a minute earlier nothing would be
    // downloaded.
    ASSERT_EQ(UpdateAt(16, 16), 1u);
    EXPECT_EQ(Results(), (Fields{{"ERROR", "HTTP/1.1 404 Not Found"}}));
    // The next document cannot be loaded: nothing to show, and no error.
    ASSERT_EQ(UpdateAt(20, 16), 1u);
    // Both earlier results must be gone: the error flag is cleared, and the records of the first
    // download do not come back.
    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(server.connections(), 3);
}

// A reply that cannot be read is no fresh forecast: the host is shown
// nothing, and no error.
TEST_F(Plugin, AnUnreadableReplyAfterAGoodOneShowsNothing) {
    loopback::Server server(std::vector<loopback::Script>{
        {loopback::Step::send(Served("forecast.xml"))},
        {loopback::Step::send(Served("not_xml.txt"))},
    });
    StartModule("127.0.0.1:" + std::to_string(server.port()));
    ASSERT_EQ(InitWith("274"), INIT_READY);
    ASSERT_EQ(UpdateAt(12, 0), 1u);
    EXPECT_EQ(Results(), kForecastFields);
    // Not due yet, so the second script is still unused when 16:16 comes.
    EXPECT_EQ(UpdateAt(16, 15), 0u);
    ASSERT_EQ(UpdateAt(16, 16), 1u); // the next time
    EXPECT_EQ(instance().errorFlag, 0);
    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(Plugin, AnUpdateWithoutATemporaryFileClearsTheError) {
    StartModuleRefused();
    ASSERT_EQ(InitWith("274"), INIT_READY);
    ASSERT_EQ(UpdateAt(12, 0), 1u);
    // The single field is the error of the refused connection.
    ASSERT_EQ(Results().size(), 1u);
    host().giveTempNames = false;
    // Nothing was downloaded, so the result is 0, but the slot still moves on to 20:16 and the old
    // error is cleared. The failed try is therefore not repeated before the next time.
    EXPECT_EQ(UpdateAt(16, 16), 0u);
    EXPECT_EQ(instance().nextSlot, 0x1410u);
    EXPECT_TRUE(Results().empty());
}

} // namespace
} // namespace sixcast
