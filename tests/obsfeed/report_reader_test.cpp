// The decoded report reader: one table of bodies, each with the "Updated"
// value and the lines it must hand to the field list, and the six
// temperatures it must leave.
#include <array>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ecshttp.h"
#include "field_recorder.h"
#include "report_reader.h"
#include "temperature_pair.h"
#include "test_host.h"

namespace {

// Runs obsfeed::ReadDecodedReport over the table and compares what reached the field recorder and
// the station record with the row. The fixture makes a result list, sets the temperatures to no
// value and clears the recorder before each case, so the recorded calls belong to that case alone.
// Separate tests check which byte of the buffer the reader changes and how ParseTemperaturePair
// treats texts it refuses, signs and leading blanks.
constexpr int32_t N = NO_TEMPERATURE;

// temperature F, C; wind chill F, C; dew point F, C
using Temperatures = std::array<int32_t, 6>;
constexpr Temperatures kNone{N, N, N, N, N, N};

struct ReaderCase {
    const char *name;
    std::string body;
    std::optional<std::string> updated;  // nullopt: no "Updated" field
    std::vector<std::string> lines;      // handed to HTTPClntReqFldSetString, in order
    Temperatures temperatures;
};

// Failures name the case by its body.
void PrintTo(const ReaderCase &c, std::ostream *os) {
    *os << testing::PrintToString(c.body);
}

// Must keep the order of Temperatures, Fahrenheit before Celsius in each pair, or the rows would
// compare unlike values.
Temperatures TemperaturesOf(const ObsInstance &s) {
    return {s.temperatureF, s.temperatureC, s.windchillF, s.windchillC, s.dewPointF, s.dewPointC};
}

// A temperature line that parses goes to the numbers and not to the lines; one that doesn't is
// handed on as text. A final ":0" or ":1" is cut from "ab:1" but kept on the shorter "a:1", and
// ":2" stays. With a carriage return behind it the flag is no longer at the end, so "Sky:
// clear:1\r" stays whole. In the last row 4294967297 is 2^32 + 1: cutting it to 32 bits would give
// 1, clamping gives INT32_MAX.
const ReaderCase kReaderCases[] = {
    {"PairWithoutFlag", "S\nT / x\nTemperature: 28 F (-2 C)", "T ", {}, {28, -2, N, N, N, N}},
    {"PairWithFlag", "S\nT/x\nWindchill: 17 F (-8 C):1", "T", {}, {N, N, 17, -8, N, N}},
    {"PairWithTrailingText", "S\nT/x\nDew Point: -4 F (-20 C) at noon", "T", {}, {N, N, N, N, -4, -20}},
    {"PairWithDecimalsIsText", "S\nT/x\nDew Point: 12.0 F (-11.1 C)", "T",
     {"Dew Point: 12.0 F (-11.1 C)"}, kNone},
    {"PairWithoutNumberIsText", "S\nT/x\nTemperature: F (-2 C)", "T", {"Temperature: F (-2 C)"}, kNone},
    {"LabelIsCaseSensitive", "S\nT/x\ntemperature: 28 F (-2 C)", "T", {"temperature: 28 F (-2 C)"}, kNone},
    {"FlagsRemoved", "S\nT/x\nName: some text:0\nSky: clear:1\nWind: calm:2", "T",
     {"Name: some text", "Sky: clear", "Wind: calm:2"}, kNone},
    {"ThreeCharactersKeepFlag", "S\nT/x\na:1\nab:1", "T", {"a:1", "ab"}, kNone},
    {"ObservationAndCycleSkipped", "S\nT/x\nob: KXYZ 212353Z M02/M11\ncycle: 0\nSky: clear", "T",
     {"Sky: clear"}, kNone},
    {"TimeWithoutSlashRunsOn", "S\nno slash\nmore/rest\nWind: calm", "no slash\nmore", {"Wind: calm"}, kNone},
    {"TimeStartingWithSlash", "S\n/x\nWind: calm", std::nullopt, {"Wind: calm"}, kNone},
    {"NoSlashAnywhere", "S\nT\nWind: calm", std::nullopt, {"Wind: calm"}, kNone},
    {"ExactlyTwoLines", "S\nT/x", "T", {}, kNone},
    {"TwoLinesWithoutSlash", "S\nT", std::nullopt, {}, kNone},
    {"EndsWithLineFeed", "S\nT/x\nWind: calm\n", "T", {"Wind: calm", ""}, kNone},
    {"LastParsedPairWins", "S\nT/x\nTemperature: 28 F (-2 C)\nTemperature: 30 F (-1 C)", "T", {},
     {30, -1, N, N, N, N}},
    {"TextLineKeepsEarlierPair", "S\nT/x\nTemperature: 28 F (-2 C)\nTemperature: n/a", "T",
     {"Temperature: n/a"}, {28, -2, N, N, N, N}},
    {"CarriageReturnsKept", "S\r\nT/x\r\nSky: clear:1\r\nTemperature: 28 F (-2 C):0\r\n", "T",
     {"Sky: clear:1\r", ""}, {28, -2, N, N, N, N}},
    {"NoLineFeed", "Temperature: 28 F (-2 C)", std::nullopt, {}, kNone},
    {"Empty", "", std::nullopt, {}, kNone},
    {"BeyondThirtyTwoBitsClamps", "S\nT/x\nTemperature: 99999999999 F (-99999999999 C)\nDew Point: 4294967297 F (1 C)",
     "T", {}, {INT32_MAX, INT32_MIN, N, N, INT32_MAX, 1}},
};

class ObsfeedReaderTable : public testing::TestWithParam<ReaderCase> {
  protected:
    // A failed assertion here keeps the test body from running, so the reader never gets a station
    // without a list.
    void SetUp() override {
        ASSERT_EQ(HTTPClntReqFldCreate(&station.results), 0u);
        ResetTemperatures(&station);
        fieldrecorder::Clear();
    }
    void TearDown() override { HTTPClntReqFldDestroy(station.results); }

    // Zeroed, but 0 is a valid temperature, so SetUp still has to reset the six fields to no
    // value.
    ObsInstance station{};
};

TEST_P(ObsfeedReaderTable, Reads) {
    const ReaderCase &c = GetParam();
    // The reader writes into its buffer, so it gets a copy of the row's body. The zero fill
    // supplies the terminator, and the size check below leaves room for at least one zero byte.
    char buffer[4096] = {};
    ASSERT_LT(c.body.size(), sizeof buffer);
    std::memcpy(buffer, c.body.data(), c.body.size());

    obsfeed::ReadDecodedReport(&station, buffer);

    std::vector<fieldrecorder::KeyValue> sets;
    // Without an expected value the list stays empty, so an "Updated" field set to empty text
    // would fail the case too.
    if (c.updated)
        sets.emplace_back("Updated", *c.updated);
    EXPECT_EQ(fieldrecorder::Sets(), sets);
    EXPECT_EQ(fieldrecorder::Lines(), c.lines);
    // Every field replaces one of the same label: a label twice keeps one field.
    for (uint32_t mode : fieldrecorder::Modes())
        EXPECT_EQ(mode, uint32_t{FIELD_SET_REPLACE});
    EXPECT_EQ(TemperaturesOf(station), c.temperatures);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ObsfeedReaderTable, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase> &info) { return info.param.name; });

// The slash, byte 9 of this body, becomes the zero that ends "Dec 21 " in place. The size of the
// array includes the terminator, so the loop checks that byte as well.
TEST(ObsfeedReader, OnlyTheSlashIsOverwritten) {
    char body[] = "S\nDec 21 / 2353 UTC\nSky: clear";
    char before[sizeof body];
    std::memcpy(before, body, sizeof body);
    ObsInstance station{};
    ASSERT_EQ(HTTPClntReqFldCreate(&station.results), 0u);
    ResetTemperatures(&station);

    obsfeed::ReadDecodedReport(&station, body);

    std::size_t slash = std::strchr(before, '/') - before;
    for (std::size_t i = 0; i < sizeof body; ++i)
        EXPECT_EQ(body[i], i == slash ? '\0' : before[i]) << "byte " << i;
    HTTPClntReqFldDestroy(station.results);
}

// 7 and 8 occur in none of the texts. A parser that stored 28 before it noticed the missing " C)"
// would therefore show up in f.
TEST(ObsfeedTemperaturePair, FailureLeavesBothFields) {
    const char *texts[] = {"28 F (-2", "28 F(-2 C)", "28 F (-2C)", "", " F (-2 C)", "28 F ( C)"};
    for (const char *text : texts) {
        int32_t f = 7, c = 8;
        EXPECT_EQ(obsfeed::ParseTemperaturePair(text, &f, &c), 0u) << text;
        EXPECT_EQ(f, 7) << text;
        EXPECT_EQ(c, 8) << text;
    }
}

// Both variables start at 0, which neither expected value equals, so a field left unwritten fails.
TEST(ObsfeedTemperaturePair, SkipsLeadingBlanksAndTakesSigns) {
    int32_t f = 0, c = 0;
    ASSERT_EQ(obsfeed::ParseTemperaturePair(" \t+5 F (-15 C)", &f, &c), 1u);
    EXPECT_EQ(f, 5);
    EXPECT_EQ(c, -15);
}

} // namespace
