// obsfeed's instance logic, linked statically: the "ICAO" setting, the
// hourly schedule on the fake clock, and what GetResult hands the host.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ecshttp.h"
#include "fake_clock.h"
#include "field_recorder.h"
#include "hourly_schedule.h"
#include "loopback_server.h"
#include "report_reader.h"
#include "station.h"
#include "syslayer.h"
#include "test_host.h"

namespace {

using testhost::Fields;
using testhost::FieldList;
using testhost::fieldsOf;

// Takes an obsfeed instance through its calls: Init reads the setting and makes the two lists,
// Update downloads once an hour has passed, GetResult copies the fields and appends the
// temperatures, Store writes the setting back and Done gives the lists up. Time comes from the
// fake clock and reports from a loopback server, whose connection count shows whether Update
// really downloaded. The GetResult fixture skips Init and fills the record by hand, so it destroys
// its list itself instead of calling Done.
constexpr uint32_t kHour = kHourlyInterval;

// Counting succeeds with 0 on a live list; the count itself doesn't matter here.
bool IsList(uint32_t list) {
    uint32_t count = 0;
    return HTTPClntReqFldCount(list, &count) == 0;
}

// The schedule tests depend on this: if SysMsCount read another clock, setting the fake one would
// not move the hour. The four bytes of the value differ, so a value cut short would be noticed.
TEST(ObsfeedFakeClock, ReachesTheSystemLayer) {
    fakeclock::Set(0x89ABCDEFu);
    uint32_t now = 0;
    EXPECT_EQ(SysMsCount(&now), 0u);
    EXPECT_EQ(now, 0x89ABCDEFu);
}

// --- Init, Store, Done ---

struct CodeCase {
    const char *name;
    const char *setting; // nullptr: no "ICAO" key
    uint32_t result;
    const char *stored;  // the four letters Store writes back
};

// Exactly four ASCII letters pass, in either case. The byte 0xC4 is negative where char is signed,
// and handing such a value unconverted to the character functions of the C library is undefined.
const CodeCase kCodeCases[] = {
    {"LowerCase", "kden", INIT_READY, "KDEN"},
    {"MixedCase", "eGlL", INIT_READY, "EGLL"},
    {"ThreeLetters", "KDE", INIT_BAD_SETTINGS, nullptr},
    {"FiveLetters", "KDENX", INIT_BAD_SETTINGS, nullptr},
    {"Digit", "KD3N", INIT_BAD_SETTINGS, nullptr},
    {"ByteAbove127", "KD\xC4N", INIT_BAD_SETTINGS, nullptr},
    {"Blank", "KD N", INIT_BAD_SETTINGS, nullptr},
    {"Empty", "", INIT_BAD_SETTINGS, nullptr},
    {"Missing", nullptr, INIT_BAD_SETTINGS, nullptr},
};

// A std::string can't be built from a null pointer, so the row without a setting is printed in
// words.
void PrintTo(const CodeCase &c, std::ostream *os) {
    *os << (c.setting != nullptr ? testing::PrintToString(std::string(c.setting)) : "no setting");
}

class ObsfeedStationCode : public testing::TestWithParam<CodeCase> {};

TEST_P(ObsfeedStationCode, CheckedAndUpperCased) {
    const CodeCase &c = GetParam();
    FieldList settings;
    // Keeps a missing key apart from a key with an empty value; both must be refused.
    if (c.setting != nullptr)
        settings.set("ICAO", c.setting);
    ObsInstance station;
    // The filler shows whether a refused Init wrote anything, and keeps an accepted one from
    // relying on a zeroed record.
    std::memset(&station, 0xAB, sizeof station);

    ASSERT_EQ(obsfeed::Init(settings.handle(), &station), c.result);
    if (c.result != INIT_READY) {
        // Both records were filled byte by byte, padding included, so comparing them with memcmp
        // is meaningful.
        ObsInstance untouched;
        std::memset(&untouched, 0xAB, sizeof untouched);
        EXPECT_EQ(std::memcmp(&station, &untouched, sizeof station), 0) << "a refused setting changed the record";
        // Done is left out: the record still holds filler where the list handles would be.
        return;
    }
    FieldList written;
    EXPECT_EQ(obsfeed::Store(&station, written.handle()), 0u);
    EXPECT_EQ(written.fields(), (Fields{{"ICAO", c.stored}}));
    obsfeed::Done(&station);
}

INSTANTIATE_TEST_SUITE_P(Codes, ObsfeedStationCode, testing::ValuesIn(kCodeCases),
                         [](const testing::TestParamInfo<CodeCase> &info) { return info.param.name; });

TEST(ObsfeedInit, PreparesListsTemperaturesAndAnImmediateDownload) {
    fakeclock::Set(5000);
    FieldList settings;
    settings.set("ICAO", "KDEN");
    ObsInstance station;
    std::memset(&station, 0xAB, sizeof station);
    ASSERT_EQ(obsfeed::Init(settings.handle(), &station), INIT_READY);

    EXPECT_EQ(fieldsOf(station.headers), (Fields{{"User-Agent", "eComStation"},
                                                 {"Accept", "text/plain, text/html"},
                                                 {"Connection", "close"}}));
    EXPECT_TRUE(IsList(station.results));
    EXPECT_TRUE(fieldsOf(station.results).empty());
    // At time 5000 the elapsed time is 5000 - (5000 - kHour) = kHour in unsigned arithmetic,
    // exactly one interval, so the first Update is due at once.
    EXPECT_EQ(station.lastFetch, 5000u - kHour); // wraps below zero
    for (int32_t t : {station.temperatureF, station.temperatureC, station.windchillF, station.windchillC,
                      station.dewPointF, station.dewPointC})
        EXPECT_EQ(t, NO_TEMPERATURE);

    // Before any download there are no fields to copy and no temperatures to add, yet GetResult
    // reports success.
    FieldList output;
    DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
    EXPECT_EQ(obsfeed::GetResult(&station, &prefs, output.handle()), 0u);
    EXPECT_TRUE(output.fields().empty());

    obsfeed::Done(&station);
    // Whatever Done leaves in the two handle fields must no longer name a list.
    EXPECT_FALSE(IsList(station.results));
    EXPECT_FALSE(IsList(station.headers));
}

// --- Update: the hourly schedule ---

class ObsfeedSchedule : public testing::Test {
  protected:
    // A failed assertion in a helper returns from the helper only. The flag then stays false, and
    // TearDown won't call Done on a record that Init didn't set up.
    void StartAt(uint32_t ms) {
        fakeclock::Set(ms);
        FieldList settings;
        settings.set("ICAO", "kden");
        ASSERT_EQ(obsfeed::Init(settings.handle(), &station), INIT_READY);
        initialised = true;
    }
    void TearDown() override {
        if (initialised)
            obsfeed::Done(&station);
    }
    // The host is read anew at each call, so a test can point the station elsewhere after StartAt.
    uint32_t UpdateAt(uint32_t ms) {
        fakeclock::Set(ms);
        return obsfeed::Update(&station, cancel.handle(), host.c_str());
    }

    // The single script answers repeated connections; DownloadsOncePerHour makes three.
    loopback::Server server{loopback::Script{
        loopback::Step::send(loopback::response(200, "OK", loopback::fixture("obsfeed/KDEN.TXT")))}};
    // Has to be declared after the server, since members are initialised in order and this one
    // needs its port.
    std::string host = "127.0.0.1:" + std::to_string(server.port());
    testhost::EventSem cancel;
    ObsInstance station{};
    bool initialised = false;
};

TEST_F(ObsfeedSchedule, DownloadsOncePerHour) {
    StartAt(1000000);
    ASSERT_EQ(UpdateAt(1000000), 1u); // the first one at once
    EXPECT_EQ(server.connections(), 1);
    Fields first = fieldsOf(station.results);
    ASSERT_FALSE(first.empty());
    ASSERT_NE(station.temperatureC, NO_TEMPERATURE);

    // Changed by hand, so that a download would show.
    station.temperatureC = 55;
    EXPECT_EQ(UpdateAt(1000000 + kHour - 1), 0u);
    EXPECT_EQ(server.connections(), 1);
    // A call that comes too early must not move the time of the last download. If it did, a host
    // calling more often than hourly would keep putting the next one off.
    EXPECT_EQ(station.lastFetch, 1000000u);
    EXPECT_EQ(station.temperatureC, 55);
    EXPECT_EQ(fieldsOf(station.results), first);

    EXPECT_EQ(UpdateAt(1000000 + kHour), 1u);
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(station.lastFetch, 1000000u + kHour);
    EXPECT_NE(station.temperatureC, 55);

    // Long after the hour (the host slept) it downloads at the first call.
    EXPECT_EQ(UpdateAt(1000000 + 5 * kHour + 17), 1u);
    EXPECT_EQ(server.connections(), 3);
    // The new hour counts from this call, not from the hour marks that were missed, so the four
    // hours slept through bring no extra downloads.
    EXPECT_EQ(station.lastFetch, 1000000u + 5 * kHour + 17);
}

TEST_F(ObsfeedSchedule, RunsOnAcrossTheCounterWrap) {
    // The counter reaches 0 after 1001 ms. Elapsed time taken by unsigned subtraction still comes
    // out as kHour - 1 and kHour below, while comparing the clock with a wrapped due time would
    // misjudge both.
    const uint32_t start = 0xFFFFFFFFu - 1000;
    StartAt(start);
    ASSERT_EQ(UpdateAt(start), 1u);
    EXPECT_EQ(UpdateAt(start + kHour - 1), 0u); // past the wrap, still within the hour
    EXPECT_EQ(UpdateAt(start + kHour), 1u);
    EXPECT_EQ(station.lastFetch, start + kHour);
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(ObsfeedSchedule, FailedDownloadStillWaitsAnHour) {
    StartAt(1000000);
    host = "127.0.0.1:" + std::to_string(loopback::unusedPort());
    // The result 1 says that a download was tried, not that it worked; the failure itself is kept
    // as a field in the results.
    ASSERT_EQ(UpdateAt(1000000), 1u);
    EXPECT_EQ(fieldsOf(station.results), (Fields{{"ERROR", "Connection refused"}}));
    EXPECT_EQ(UpdateAt(1000000 + kHour - 1), 0u);
}

// --- GetResult ---

class ObsfeedResults : public testing::Test {
  protected:
    // The two units differ in each pair, so a value taken from the wrong one can't pass. No
    // request is sent in these tests, hence no header list.
    void SetUp() override {
        ASSERT_EQ(HTTPClntReqFldCreate(&station.results), 0u);
        station.headers = FIELD_LIST_NONE;
        HTTPClntReqFldSet(station.results, "Updated", "Dec 21, 2025 - 06:53 PM EST ", FIELD_SET_REPLACE);
        HTTPClntReqFldSet(station.results, "Sky conditions", "overcast", FIELD_SET_REPLACE);
        station.temperatureF = 28;
        station.temperatureC = -2;
        station.windchillF = 19;
        station.windchillC = -7;
        station.dewPointF = 12;
        station.dewPointC = -11;
    }
    void TearDown() override { HTTPClntReqFldDestroy(station.results); }

    Fields ResultFor(const DisplayPrefs &prefs) {
        FieldList output;
        EXPECT_EQ(obsfeed::GetResult(&station, &prefs, output.handle()), 0u);
        return output.fields();
    }

    // Must match the two fields set in SetUp, in the same order and with the blank at the end of
    // "Updated".
    const Fields copied{{"Updated", "Dec 21, 2025 - 06:53 PM EST "}, {"Sky conditions", "overcast"}};
    ObsInstance station{};
};

Fields Join(Fields head, const Fields &tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The order is fixed: the copied fields, then wind chill, dew point and temperature.
TEST_F(ObsfeedResults, CelsiusAfterTheCopiedFields) {
    EXPECT_EQ(ResultFor({0, DISPLAY_CELSIUS, "C"}),
              Join(copied, {{"Windchill", "-7C"}, {"Dew Point", "-11C"}, {"Temperature", "-2C"}}));
}

// The inverted constant sets every other bit, so only the Celsius bit may decide the unit. The
// suffix literal is split because F is a hex digit and would otherwise join the escape before it;
// its three bytes and the terminator fill the four bytes of the field.
TEST_F(ObsfeedResults, FahrenheitWhenTheCelsiusBitIsClear) {
    EXPECT_EQ(ResultFor({0, ~DISPLAY_CELSIUS, "\xC2\xB0" "F"}),
              Join(copied, {{"Windchill", "19\xC2\xB0" "F"}, {"Dew Point", "12\xC2\xB0" "F"}, {"Temperature", "28\xC2\xB0" "F"}}));
}

TEST_F(ObsfeedResults, EmptySuffixLeavesTheBareNumber) {
    EXPECT_EQ(ResultFor({0, DISPLAY_CELSIUS, ""}),
              Join(copied, {{"Windchill", "-7"}, {"Dew Point", "-11"}, {"Temperature", "-2"}}));
}

TEST_F(ObsfeedResults, OnlyValuesOtherThanNoValue) {
    // Only the unit being shown counts: the Fahrenheit wind chill is still 19, but it doesn't step
    // in for the missing Celsius value.
    station.windchillC = NO_TEMPERATURE;
    EXPECT_EQ(ResultFor({0, DISPLAY_CELSIUS, "C"}),
              Join(copied, {{"Dew Point", "-11C"}, {"Temperature", "-2C"}}));
    ResetTemperatures(&station);
    EXPECT_EQ(ResultFor({0, DISPLAY_CELSIUS, "C"}), copied);
    EXPECT_EQ(ResultFor({0, 0, "F"}), copied);
}

// The temperatures go to the output list alone. Were they added to the station's own results, a
// second call would copy them as well.
TEST_F(ObsfeedResults, LeavesTheInstanceAsItWas) {
    Fields first = ResultFor({0, DISPLAY_CELSIUS, "C"});
    EXPECT_EQ(fieldsOf(station.results), copied);
    EXPECT_EQ(ResultFor({0, DISPLAY_CELSIUS, "C"}), first);
}

TEST_F(ObsfeedResults, UnterminatedSuffixIsReadWithinItsFourBytes) {
    // The longest number there is: 11 characters plus the 4 of the suffix make 15, just what a
    // temperature field can hold.
    station.temperatureC = INT32_MIN;
    DisplayPrefs prefs{0, DISPLAY_CELSIUS, {}};
    std::memcpy(prefs.suffix, "degC", 4);
    Fields out = ResultFor(prefs);
    // Calling back() on an empty vector is undefined, so an empty result has to stop the test
    // here.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), (std::pair<std::string, std::string>{"Temperature", "-2147483648degC"}));
}

TEST_F(ObsfeedResults, FailedCopyAddsNothing) {
    // The list is destroyed before its handle is overwritten, as TearDown could no longer reach
    // it.
    HTTPClntReqFldDestroy(station.results);
    station.results = FIELD_LIST_NONE; // never a list, so the copy must fail
    FieldList output;
    DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
    // The six temperatures are still set, so the empty output shows that a failed copy ends the
    // call before they are added.
    EXPECT_EQ(obsfeed::GetResult(&station, &prefs, output.handle()), 1u);
    EXPECT_TRUE(output.fields().empty());
}

// The pair parser refuses decimals, so the line is kept as a text field and the numbers stay at no
// value. GetResult then has nothing to append, and "Temperature" appears once.
TEST_F(ObsfeedResults, DecimalTemperatureShowsAsTheReportsText) {
    HTTPClntReqFldClear(station.results);
    ResetTemperatures(&station);
    char body[] = "S\nT/x\nTemperature: 28.9 F (-1.7 C)";
    obsfeed::ReadDecodedReport(&station, body);
    EXPECT_EQ(ResultFor({0, DISPLAY_CELSIUS, "C"}),
              (Fields{{"Updated", "T"}, {"Temperature", "28.9 F (-1.7 C)"}}));
}

// "-12" and the 16 characters of the suffix make 19, of which the first 15 are kept. The second
// call adds no field, since its value is the one for no temperature.
TEST(ObsfeedTemperatureField, CutsTheTextToFifteenCharacters) {
    FieldList list;
    obsfeed::AddTemperatureField(list.handle(), "Temperature", " degrees Celsius", -12);
    obsfeed::AddTemperatureField(list.handle(), "Windchill", "C", NO_TEMPERATURE);
    EXPECT_EQ(list.fields(), (Fields{{"Temperature", "-12 degrees Cel"}}));
}

// --- a failed download ---

TEST(ObsfeedFailedDownload, HandsOverTheErrorAlone) {
    // Each connection takes the next script: the first download gets a report, the second a 404.
    loopback::Server server{std::vector<loopback::Script>{
        {loopback::Step::send(loopback::response(200, "OK", loopback::fixture("obsfeed/KDEN.TXT")))},
        {loopback::Step::send(loopback::response(404, "Not Found", "no such station"))}}};
    std::string host = "127.0.0.1:" + std::to_string(server.port());
    testhost::EventSem cancel;
    FieldList settings;
    settings.set("ICAO", "KDEN");
    ObsInstance station{};
    fakeclock::Set(1000000);
    ASSERT_EQ(obsfeed::Init(settings.handle(), &station), INIT_READY);
    ASSERT_EQ(obsfeed::Update(&station, cancel.handle(), host.c_str()), 1u);
    // Makes sure there are old values that the failed download has to clear; otherwise the last
    // check would prove little.
    ASSERT_NE(station.temperatureF, NO_TEMPERATURE);

    // Exactly one interval later, so Update has to connect again.
    fakeclock::Set(1000000 + kHour);
    ASSERT_EQ(obsfeed::Update(&station, cancel.handle(), host.c_str()), 1u);
    FieldList output;
    DisplayPrefs prefs{0, 0, "F"};
    EXPECT_EQ(obsfeed::GetResult(&station, &prefs, output.handle()), 0u);
    EXPECT_EQ(output.fields(), (Fields{{"ERROR", "HTTP/1.1 404 Not Found"}}));
    obsfeed::Done(&station);
}

} // namespace
