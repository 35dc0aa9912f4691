// The services' replies as an instance shows them: sample documents read
// into the records on a clock of the test's own, then GetResult.
#include <clocale>
#include <ctime>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "alert_plugin.h"
#include "alertfeed_state.h"
#include "loopback_server.h"
#include "syslayer.h"
#include "warning_reader.h"
#include "test_host.h"
#include "warning_list.h"
#include "warning_time.h"

namespace alertfeed {
namespace {

using testhost::Fields;

// The tests move this by hand to let warnings begin or end without waiting; SetUp puts it back
// before each test of the fixture.
std::time_t gNow = 0;
// Has the signature of std::time so that it can take its place in gModule. The time comes back
// only as the result; a pointer passed in is not written.
std::time_t TestClock(std::time_t *) { return gNow; }

// 20812 days of 86400 seconds after the start of 1970.
constexpr std::time_t k2026Dec25 = 1798156800; // 2026-12-25T00:00:00Z

std::string WriteReply(const std::string &body) {
    // The name is the same on each call, so a new reply overwrites the one before and an earlier
    // path then leads to the new text.
    std::string name = testhost::Host::instance().tempDir() + "/reply.json";
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << body;
    // The stream is closed as the function ends, so the whole reply is in the file before a caller
    // hands the name to a reader.
    return name;
}

// Takes a reply through the same stages as an instance: the body goes into a file, the reader
// turns the file into records in instance_, and GetResult turns the records into fields.
// GoogleTest makes a new object for each test, so no records carry over, while gModule and gNow
// are shared and have to be set again.
class Reader : public testing::Test {
  protected:
    void SetUp() override {
        std::setlocale(LC_TIME, "C"); // dates month/day/year
        testhost::Host::instance().reset();
        gModule.host = nullptr;
        gModule.clock = TestClock;
        gNow = k2026Dec25;
    }
    // gModule outlives the fixture, so the real clock is put back for whatever runs next in this
    // process.
    void TearDown() override { gModule.clock = std::time; }

    // Asks for the fields at the present gNow without reading a reply again, so a test can move
    // the clock and call it once more to see what time alone changes.
    Fields Shown() {
        DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
        testhost::FieldList output;
        EXPECT_EQ(alertfeed::GetResult(&instance_, &prefs, output.handle()), 0u);
        return output.fields();
    }
    Fields ReadNws(const std::string &body) {
        // Set before reading, so that the records and the fields made from them belong to the same
        // service.
        instance_.source = Source::Nws;
        ReadNwsReply(&instance_, WriteReply(body).c_str());
        return Shown();
    }
    Fields ReadMeteoAlarm(const std::string &body, const char *region, const char *language = "") {
        // The service, region and language are all in place before the reply is read, as they
        // decide which warnings are kept and which texts are taken.
        instance_.source = Source::MeteoAlarm;
        TextCopy(instance_.region, sizeof instance_.region, region);
        TextCopy(instance_.language, sizeof instance_.language, language);
        ReadMeteoAlarmReply(&instance_, WriteReply(body).c_str());
        return Shown();
    }

    // The braces zero the whole instance, so a test starts with no records and no settings.
    AlertfeedInstance instance_{};

  private:
    static void TextCopy(char *out, std::size_t size, const char *text) { std::snprintf(out, size, "%s", text); }
};

// The answer when the service was reached and nothing is in force. A reply that could not be read
// gives no fields at all, so the two cases can be told apart.
const Fields kNone = {{"Warnings", "none in force"}};

TEST_F(Reader, NwsWarningsComeMostSevereFirst) {
    Fields fields = ReadNws(loopback::fixture("alertfeed/nws_two.json"));
    // Seven fields for each warning with a separator between them, 15 in all. Times stay as the
    // reply's own clock shows them, several areas are joined by a semicolon, and line breaks in
    // the description become spaces.
    Fields expected = {
        {"Event", "Winter Storm Warning"},
        {"Severity", "severe"},
        {"Area", "Boulder County"},
        {"From", "12/25/2026 00:00"},
        {"Until", "12/26/2036 18:00"},
        {"Headline", "Winter Storm Warning issued December 24 at 3:00PM MST until December 26 at 6:00PM MST by "
                     "NWS Boulder CO"},
        {"Description", "* WHAT...Heavy snow expected. Total snow accumulations of 12 to 18 inches. * "
                        "WHERE...Boulder County. * IMPACTS...Travel could be very difficult to impossible."},
        {"-", "-"},
        {"Event", "Winter Weather Advisory"},
        {"Severity", "moderate"},
        {"Area", "Boulder County; Larimer County"},
        {"From", "12/24/2026 18:00"},
        {"Until", "12/26/2036 12:00"},
        {"Headline", "Winter Weather Advisory issued December 24 at 2:05PM MST until December 26 at 12:00PM MST "
                     "by NWS Boulder CO"},
        {"Description",
         "* WHAT...Snow expected. Total snow accumulations of 4 to 8 inches. * WHERE...Boulder and Larimer Counties."},
    };
    EXPECT_EQ(fields, expected);
}

TEST_F(Reader, NoneInForceIsOneField) {
    EXPECT_EQ(ReadNws(loopback::fixture("alertfeed/nws_none.json")), kNone);
    // One record although there is no warning: the count is one more than the number of warnings,
    // and 0 is left for a reply that gave no data.
    EXPECT_EQ(instance_.recordCount, 1u);
}

// The heat advisory ended on 2026-09-09; the hurricane warning runs on.
TEST_F(Reader, ExpiredWarningsAreDroppedWhenReadAndWhenShown) {
    gNow = 1788000000; // 2026-08-29: both in force
    Fields fields = ReadNws(loopback::fixture("alertfeed/nws_extreme.json"));
    // Two warnings and the one record that comes in addition. Shown, they make 7 + 1 + 7 = 15
    // fields.
    ASSERT_EQ(instance_.recordCount, 3u);
    EXPECT_EQ(fields.size(), 15u);

    gNow = 1789200000; // 2026-09-12, before the next download
    // No reply is read in between, so the ended advisory has to be left out by GetResult itself,
    // going by the clock.
    fields = Shown();
    ASSERT_GE(fields.size(), 2u);
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"Event", "Hurricane Warning"}));
    EXPECT_EQ(fields[1].second, "extreme");
    for (const auto &[key, value] : fields)
        EXPECT_NE(value, "Heat Advisory");

    // This is above 2147483647, the largest signed 32-bit value, so the end times and the clock
    // must be compared in a wider type.
    gNow = 2200000000; // 2039: the hurricane warning too
    EXPECT_EQ(Shown(), kNone);
}

// The host asks for the results only when Update says something changed:
// a warning's end between downloads must say so, once, without a download.
TEST_F(Reader, AWarningsEndBetweenDownloadsIsNews) {
    gNow = 1788000000; // 2026-08-29: the heat advisory and the hurricane warning in force
    ReadNws(loopback::fixture("alertfeed/nws_extreme.json"));
    ASSERT_EQ(instance_.recordCount, 3u);
    // Stamps the download with the current millisecond count. Without it Update could find a
    // download due, and its result would no longer speak of the warning's end alone.
    SysMsCount(&instance_.lastFetch); // just downloaded: the next is an hour away
    EXPECT_EQ(Update(&instance_, 0), 0u) << "nothing has ended yet";

    gNow = 1789200000; // 2026-09-12: the heat advisory has ended
    EXPECT_EQ(Update(&instance_, 0), 1u);
    // Nothing is shown between the two calls, so Update itself has to remember that this end was
    // reported; it cannot rely on GetResult being called.
    EXPECT_EQ(Update(&instance_, 0), 0u) << "the same end is news once";

    gNow = 2200000000; // 2039: the hurricane warning too
    // Each end counts on its own: reporting the first must not use up the news of the second.
    EXPECT_EQ(Update(&instance_, 0), 1u);
    EXPECT_EQ(Shown(), kNone);
    EXPECT_EQ(Update(&instance_, 0), 0u);
}

TEST_F(Reader, NoWarningOrAnErrorNeverAsksAgainBetweenDownloads) {
    ReadNws(loopback::fixture("alertfeed/nws_none.json"));
    SysMsCount(&instance_.lastFetch);
    // Jumps years ahead although nothing can end: the record for none in force has no end that
    // could pass.
    gNow = 2200000000;
    EXPECT_EQ(Update(&instance_, 0), 0u);

    gNow = k2026Dec25;
    ReadNws("{\"features\": [");
    // The failed read also clears what the reply before had left: the count goes from 1 to 0, so
    // old data is not shown as current.
    ASSERT_EQ(instance_.recordCount, 0u);
    SysMsCount(&instance_.lastFetch);
    gNow = 2200000000;
    EXPECT_EQ(Update(&instance_, 0), 0u);
}

TEST_F(Reader, CancellationsAndTestsAreNoWarnings) {
    // A and B are severe and run until 2036, so neither severity nor time can be what drops them;
    // only the message type and the status can. C has neither of these nor an end, and must stay.
    const std::string body = R"({"features": [
        {"properties": {"event": "A", "severity": "Severe", "messageType": "Cancel", "ends": "2036-01-01T00:00:00Z"}},
        {"properties": {"event": "B", "severity": "Severe", "status": "Test", "ends": "2036-01-01T00:00:00Z"}},
        {"properties": {"event": "C", "severity": "Minor"}}]})";
    Fields fields = ReadNws(body);
    // Event and severity only: a value the reply leaves out gives no field, rather than an empty
    // one.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].second, "C"); // no end given: in force
    EXPECT_EQ(fields[1].second, "minor");
}

// Documents that are not the service's, or values of the wrong type.
TEST_F(Reader, HostileRepliesShowNoDataOrPlainFields) {
    // Empty text, valid JSON of the wrong shape, a document cut off in the middle and bytes that
    // are not UTF-8 must all end the same way, with no record and no field.
    for (const char *body : {"", "null", "[]", "{\"features\": {}}", "{\"features\": 5}", "{\"type\": \"x\"}",
                             "{\"features\": [", "\xff\xfe"}) {
        ReadNws(body);
        EXPECT_EQ(instance_.recordCount, 0u) << body;
        EXPECT_TRUE(Shown().empty()) << body;
    }
    const std::string odd = R"({"features": [1, null, {"properties": 3},
        {"properties": {"event": 7, "severity": ["Extreme"], "areaDesc": {}, "onset": 1, "ends": true}}]})";
    Fields fields = ReadNws(odd);
    // A value of the wrong type counts as missing: the event, area and start give no field, the
    // end does not expire the warning, and the severity falls back to unknown. The entries without
    // a properties object add no warning.
    EXPECT_EQ(fields, (Fields{{"Severity", "unknown"}}));
}

TEST_F(Reader, NestingBeyondTheLimitIsDropped) {
    std::string deep = "{\"features\": [{\"properties\": {\"event\": \"E\", \"x\": ";
    // A parser that calls itself for each bracket and has no limit would go 100000 calls deep here
    // and could run out of stack.
    for (int i = 0; i < 100000; ++i)
        deep += '[';
    ReadNws(deep); // neither a crash nor a deep tree
    EXPECT_EQ(instance_.recordCount, 0u);
}

TEST_F(Reader, MoreWarningsThanRecordsKeepTheMostSevere) {
    std::string body = R"({"features": [)";
    for (int i = 0; i < 20; ++i)
        body += R"({"properties": {"event": "minor )" + std::to_string(i) + R"(", "severity": "Minor"}},)";
    // The extreme warning comes last of 21, so a reader that simply stopped when its records were
    // full would lose the one that matters most. This entry also closes the list after the loop's
    // trailing comma.
    body += R"({"properties": {"event": "the extreme one", "severity": "Extreme"}}]})";
    Fields fields = ReadNws(body);
    EXPECT_EQ(instance_.recordCount, 1 + kMaxWarnings);
    EXPECT_EQ(fields[0].second, "the extreme one");
}

TEST_F(Reader, LongDescriptionsAreCutAtACharacter) {
    std::string text;
    // Nine bytes, 200 times: 1800 bytes, with a run of three white-space characters after each
    // word.
    for (int i = 0; i < 200; ++i)
        text += "Schnee\n\n ";
    char out[kDescriptionSize];
    CutDescription(text.c_str(), out);
    std::string cut = out;
    // The three extra bytes are the ellipsis, one character that takes three bytes in UTF-8 and is
    // added after the cut.
    EXPECT_LE(cut.size(), kDescriptionLimit + 3);
    EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(cut.find('\n'), std::string::npos);
    EXPECT_EQ(cut.find("  "), std::string::npos);

    std::string letters(400, 'x');
    // Replaces two letters at a time by one two-byte character: 400 bytes, 200 characters.
    for (std::size_t i = 0; i < letters.size(); i += 2)
        letters.replace(i, 2, "\xD0\xB6"); // "ж" over and over
    CutDescription(letters.c_str(), out);
    cut = out;
    // Without the three bytes of the ellipsis an even number must be left, since each character
    // takes two; an odd number would mean that the cut went through one.
    EXPECT_EQ((cut.size() - 3) % 2, 0u) << "a character was split";

    // Text that fits gets no ellipsis, but its white space is still tidied: trimmed at both ends,
    // and a tab becomes a space.
    CutDescription("  short\ttext \n", out);
    EXPECT_STREQ(out, "short text");
}

TEST_F(Reader, MeteoAlarmKeepsTheRegionsWarningsOnly) {
    const std::string feed = loopback::fixture("alertfeed/meteoalarm_germany.json");
    // The full name, the same name in other letter case and the region's code must all select the
    // same two warnings.
    for (const char *region : {"Kreis Ahrweiler", "kreis ahrweiler", "DE413"}) {
        Fields fields = ReadMeteoAlarm(feed, region);
        // These warnings have a level besides the seven fields seen above, so two of them make 8 +
        // 1 + 8 = 17. The separator is at index 8 and the second warning starts at 9.
        ASSERT_EQ(fields.size(), 17u) << region;
        EXPECT_EQ(fields[0].second, "ORKANARTIGE BÖEN") << region;
        EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"Severity", "severe"}));
        EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"Level", "orange"}));
        EXPECT_EQ(fields[3], (std::pair<std::string, std::string>{"Area", "Kreis Ahrweiler"}));
        EXPECT_EQ(fields[9].second, "GLÄTTE");
        EXPECT_EQ(fields[10].second, "moderate"); // yellow, whatever the CAP severity says
    }
    Fields nuts = ReadMeteoAlarm(feed, "DEB12"); // only the first warning carries the NUTS code
    // Eight fields are exactly one warning, without a separator.
    ASSERT_EQ(nuts.size(), 8u);
    EXPECT_EQ(nuts[0].second, "GLÄTTE");
    Fields hamburg = ReadMeteoAlarm(feed, "Stadt Hamburg");
    ASSERT_FALSE(hamburg.empty());
    EXPECT_EQ(hamburg[0].second, "STURMBÖEN");
    EXPECT_EQ(hamburg.size(), 8u);
    EXPECT_EQ(ReadMeteoAlarm(feed, "Kreis"), kNone); // a part of a name is no region
    EXPECT_EQ(ReadMeteoAlarm(feed, "Bremen"), kNone);
}

TEST_F(Reader, MeteoAlarmLanguagePicksTheTexts) {
    const std::string feed = loopback::fixture("alertfeed/meteoalarm_germany.json");
    Fields english = ReadMeteoAlarm(feed, "Kreis Ahrweiler", "en");
    ASSERT_EQ(english.size(), 17u);
    // The language is chosen for each warning by itself, so one list can mix languages: the first
    // warning stays German while the second is shown in English.
    EXPECT_EQ(english[0].second, "ORKANARTIGE BÖEN"); // no English block: the feed's own
    EXPECT_EQ(english[9].second, "black ice");
    // The region was given by its German name and the area comes out in English, so the match is
    // not limited to the texts that are shown.
    EXPECT_EQ(english[12], (std::pair<std::string, std::string>{"Area", "District of Ahrweiler"}));
    EXPECT_EQ(english[15].second, "Official WARNING of BLACK ICE");
}

TEST(WarningTime, ParsesTheServicesForms) {
    // The seconds count from 1970 in UTC, so the offset is subtracted: 17:00 at -07:00 is 24:00
    // UTC, which is midnight of the 25th. Seconds may be left out and a fraction is dropped, but
    // an offset or Z is required and nothing may follow it.
    struct Case {
        const char *text;
        bool parsed;
        int64_t seconds;
    } const cases[] = {
        {"2026-12-25T00:00:00Z", true, k2026Dec25},
        {"2026-12-24T17:00:00-07:00", true, k2026Dec25},
        {"2026-12-25T01:00:00+01:00", true, k2026Dec25},
        {"2026-12-25T00:00Z", true, k2026Dec25},
        {"2026-12-25 00:00:00.125Z", true, k2026Dec25},
        {"2024-02-29T00:00:00Z", true, 1709164800},
        {"2026-12-25T00:00:00", false, 0}, // no offset
        {"2025-02-29T00:00:00Z", false, 0},
        {"2026-13-01T00:00:00Z", false, 0},
        {"2026-12-25T24:00:00Z", false, 0},
        {"2026-12-25T00:00:00+0100", false, 0},
        {"2026-12-25T00:00:00Zjunk", false, 0},
        {"", false, 0},
    };
    for (const Case &c : cases) {
        // A value that no case expects, so a parser that reports success without writing a result
        // is noticed.
        int64_t seconds = -1;
        EXPECT_EQ(ParseWarningTime(c.text, &seconds), c.parsed) << c.text;
        if (c.parsed) {
            EXPECT_EQ(seconds, c.seconds) << c.text;
        }
    }
}

TEST(WarningTime, ShowsThePlacesOwnClockInTheCountrysOrder) {
    char out[kTimeTextSize];
    // The time is not converted: in UTC this would be 01:05 on the 25th. The number selects the
    // order, 1 for day first and 2 for year first, and the text is the separator.
    FormatWarningTime("2026-12-24T18:05:00-07:00", CountryDate{1, "."}, out, sizeof out);
    EXPECT_STREQ(out, "24.12.2026 18:05");
    FormatWarningTime("2026-12-24T18:05:00-07:00", CountryDate{2, "-"}, out, sizeof out);
    EXPECT_STREQ(out, "2026-12-24 18:05");
    // Text that cannot be parsed is shown as it came, so the user still sees what the service
    // said.
    FormatWarningTime("tomorrow", CountryDate{1, "."}, out, sizeof out);
    EXPECT_STREQ(out, "tomorrow");
}

TEST(Awareness, LevelsAndSeverityWords) {
    EXPECT_EQ(AwarenessLevel("4; red; Extreme"), 4);
    EXPECT_EQ(AwarenessLevel("3;orange;Severe"), 3);
    // The number and the whole colour word are both needed: yellowish does not pass for yellow,
    // and red without its number gives 0 as well. Spaces after the semicolons make no difference.
    EXPECT_EQ(AwarenessLevel("2; yellowish; x"), 0);
    EXPECT_EQ(AwarenessLevel("red"), 0);
    EXPECT_EQ(SeverityOfWord("EXTREME"), kSeverityExtreme);
    EXPECT_EQ(SeverityOfWord("Unknown"), kSeverityUnknown);
    // A word that is not known gives the same value as the service's own Unknown, so callers have
    // one case to handle.
    EXPECT_EQ(SeverityOfWord("bad"), kSeverityUnknown);
}

TEST(Problem, TheDetailOfARefusal) {
    char text[128];
    std::string name = WriteReply(loopback::fixture("alertfeed/nws_problem.json"));
    ASSERT_TRUE(ReadProblemDetail(name.c_str(), text, sizeof text));
    EXPECT_STREQ(text, "Parameter \"point\" is invalid: '91,0' does not appear to be a valid coordinate");
    name = WriteReply(R"({"title": "Not Found"})");
    // Without a detail the title serves as the reason. Only a reply with neither, such as the page
    // below that is not JSON, makes the call fail and leaves the caller to find its own words.
    ASSERT_TRUE(ReadProblemDetail(name.c_str(), text, sizeof text));
    EXPECT_STREQ(text, "Not Found");
    name = WriteReply("<html>oops</html>");
    EXPECT_FALSE(ReadProblemDetail(name.c_str(), text, sizeof text));
}

} // namespace
} // namespace alertfeed
