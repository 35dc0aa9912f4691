// The reader on replies in the data interface's layout, through
// GetResult: the stations in the setting's order, one missing, none, and
// replies that are cut, empty, of another kind or hostile.
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "loopback_server.h"
#include "metar_instance.h"
#include "metarfeed.h"
#include "reply_reader.h"
#include "test_host.h"

namespace {

using testhost::Fields;

// Runs sample and hand-written reply bodies through Init, ReadMetarReply and GetResult and
// compares the field list as a whole, so a field that is missing, extra or out of order fails the
// case too. The reader takes a path, not text, so BodyFile finds or writes a file for the body of
// the case. The expected lists below are written by hand and must be kept in step with the
// fixtures metar.json and hostile.json.
constexpr CountryDate kMonthFirst = {0, "/"};

const Fields kBerlin = {
    {"Station", "EDDB, Berlin/Brandenburg Arpt, BB, DE"},
    {"Updated", "12/25/2026 11:50 UTC"},
    {"Wind", "from the SSW (200 degrees) at 9 MPH (8 KT)"},
    {"Visibility", "2.5 mile(s)"},
    {"Sky conditions", "mostly cloudy"},
    {"Weather", "light snow; mist"},
    {"Relative Humidity", "86%"},
    {"Pressure (altimeter)", "29.77 in. Hg (1008 hPa)"},
    {"Dew Point", "-4C"},
    {"Temperature", "-2C"},
    {"Flight category", "MVFR"},
    {"Report", "EDDB 251150Z 20008KT 4000 -SN BR SCT008 BKN012 M02/M04 Q1008 NOSIG"},
};

// 30.16 in. Hg is about 1021.3 hPa, while 1021 would give 30.15, so the inches are not worked out
// from the rounded hPa beside them.
const Fields kNewYork = {
    {"Station", "KJFK, New York/JF Kennedy Intl, NY, US"},
    {"Updated", "12/25/2026 11:56 UTC"},
    {"Wind", "from the NW (310 degrees) at 14 MPH (12 KT) gusting to 25 MPH (22 KT)"},
    {"Visibility", "10+ mile(s)"},
    {"Sky conditions", "mainly clear"},
    {"Relative Humidity", "65%"},
    {"Pressure (altimeter)", "30.16 in. Hg (1021 hPa)"},
    {"Dew Point", "-9C"},
    {"Temperature", "-3C"},
    {"Flight category", "VFR"},
    {"Report", "KJFK 251156Z 31012G22KT 10SM FEW250 M03/M09 A3016 RMK AO2 SLP211 T10331089"},
};

// Two stations are parted by one field of dashes, with none before the first or after the last.
// The first list is taken by value, so kBerlin stays whole for the case that shows it alone.
Fields Joined(Fields first, const Fields &second) {
    first.emplace_back("-", "-");
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// XX1 and RASNPLGR have no phrase and stay as raw codes. What cannot be shown is left out, not
// shown blank: neither station has an Updated line.
const Fields kHostile = Joined(
    {{"Station", "EDDB"},
     {"Wind", "variable at 3 MPH (3 KT)"},
     {"Sky conditions", "sky obscured"},
     {"Weather", "thunderstorm with heavy rain; XX1; showers in the vicinity; tornado; freezing fog; RASNPLGR"}},
    {{"Station", "UUEE"},
     {"Wind", "calm"},
     {"Visibility", "0.25 mile(s)"},
     {"Weather", "fog"},
     {"Dew Point", "-4C"},
     {"Report", "UUEE 251200Z 00000MPS 0400 FG VV002 M02/M04 Q1010"}});

struct ReplyCase {
    const char *name;
    const char *stations;
    std::string body; // "@file" for a fixture of tests/fixtures/metarfeed
    Fields shows;
};

void PrintTo(const ReplyCase &c, std::ostream *out) { *out << c.name; }

std::string CutReply() {
    std::string whole = loopback::fixture("metarfeed/metar.json");
    return whole.substr(0, whole.size() / 2);
}

// "@cut" is the sample reply cut in half.
std::string BodyFile(const std::string &body) {
    // The cut text does not start with '@', so the second call goes on to write it to a file.
    if (body == "@cut")
        return BodyFile(CutReply());
    // front() needs at least one character, so a case must not pass an empty body; the Empty case
    // passes a blank.
    if (body.front() == '@')
        return loopback::fixturePath("metarfeed/" + body.substr(1));
    std::string path = testhost::Host::instance().tempDir() + "/reply.json";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the reader opens the path. Cases share the file name, and trunc drops what an earlier one
    // left.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << body;
    return path;
}

class Reply : public testing::TestWithParam<ReplyCase> {};

TEST_P(Reply, Shows) {
    const ReplyCase &c = GetParam();
    testhost::FieldList settings;
    settings.set("ICAO", c.stations);
    metarfeed::MetarInstance instance{};
    ASSERT_EQ(metarfeed::Init(settings.handle(), &instance), INIT_READY);
    metarfeed::ReadMetarReply(instance, BodyFile(c.body).c_str(), kMonthFirst);
    testhost::FieldList output;
    DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
    EXPECT_EQ(metarfeed::GetResult(&instance, &prefs, output.handle()), 0u);
    EXPECT_EQ(output.fields(), c.shows);
    metarfeed::Done(&instance);
}

// An array without the station, even [], gives the ERROR field, while a body that is cut, blank or
// not an array leaves no fields. The last argument names the tests after the cases, so the names
// must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Replies, Reply,
    testing::Values(ReplyCase{"OneStation", "EDDB", "@metar.json", kBerlin},
                    ReplyCase{"InTheSettingsOrder", "EDDB KJFK", "@metar.json", Joined(kBerlin, kNewYork)},
                    ReplyCase{"MissingStationLeftOut", "ZZZZ KJFK", "@metar.json", kNewYork},
                    ReplyCase{"NoStationIsAnError", "ZZZZ", "@metar.json",
                              {{"ERROR", "No report from the station"}}},
                    ReplyCase{"EmptyArray", "EDDB", "[]", {{"ERROR", "No report from the station"}}},
                    ReplyCase{"HostileValues", "EDDB UUEE", "@hostile.json", kHostile},
                    ReplyCase{"Cut", "EDDB", "@cut", {}},
                    ReplyCase{"Empty", "EDDB", " ", {}},
                    ReplyCase{"NotJson", "EDDB", "<html>Call Blocked</html>", {}},
                    ReplyCase{"ObjectNotArray", "EDDB", "{\"icaoId\":\"EDDB\",\"temp\":1}", {}},
                    ReplyCase{"TooDeep", "EDDB", "[[[[[[[[[[[[{\"icaoId\":\"EDDB\"}]]]]]]]]]]]]", {{"ERROR", "No report from the station"}}}),
    [](const testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

} // namespace
