// A METAR's present weather groups in words.
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "text.h"
#include "weather_phrase.h"

namespace {

// Checks the wording at two levels: WeatherGroupPhrase on one group at a time, from the table of
// cases, and DescribeWeather on a whole line of groups with a translating callback. A group that
// cannot be read gives false and an empty string at the first level, and is kept as its raw code
// at the second.
struct PhraseCase {
    const char *name;
    const char *group;
    bool known;
    const char *words;
};

void PrintTo(const PhraseCase &c, std::ostream *out) { *out << c.name; }

class Phrase : public testing::TestWithParam<PhraseCase> {};

TEST_P(Phrase, Reads) {
    const PhraseCase &c = GetParam();
    // The buffer starts with text in it, so the cases that expect "" fail if a refused group
    // leaves it untouched.
    char out[96] = "x";
    EXPECT_EQ(metarfeed::WeatherGroupPhrase(c.group, std::strlen(c.group), out, sizeof out), c.known);
    EXPECT_STREQ(out, c.words);
}

// The intensity goes to the rain in "+TSRA", giving "thunderstorm with heavy rain", and turns "FC"
// into another word altogether in "+FC". RASNPLGR is four known-length codes in a row and is
// refused whole, not cut to the first few.
INSTANTIATE_TEST_SUITE_P(
    Groups, Phrase,
    testing::Values(PhraseCase{"Plain", "SN", true, "snow"},
                    PhraseCase{"Light", "-RA", true, "light rain"},
                    PhraseCase{"Heavy", "+SN", true, "heavy snow"},
                    PhraseCase{"TwoKinds", "-RASN", true, "light rain and snow"},
                    PhraseCase{"Showers", "SHRA", true, "rain showers"},
                    PhraseCase{"ShowersAlone", "VCSH", true, "showers in the vicinity"},
                    PhraseCase{"ThunderstormAlone", "TS", true, "thunderstorm"},
                    PhraseCase{"ThunderstormWithRain", "+TSRA", true, "thunderstorm with heavy rain"},
                    PhraseCase{"Freezing", "-FZDZ", true, "light freezing drizzle"},
                    PhraseCase{"Blowing", "BLSN", true, "blowing snow"},
                    PhraseCase{"LowDrifting", "DRSN", true, "low drifting snow"},
                    PhraseCase{"Patches", "BCFG", true, "patches of fog"},
                    PhraseCase{"Mist", "BR", true, "mist"},
                    PhraseCase{"Tornado", "+FC", true, "tornado"},
                    PhraseCase{"FunnelCloud", "FC", true, "funnel cloud"},
                    PhraseCase{"VicinityFog", "VCFG", true, "fog in the vicinity"},
                    PhraseCase{"UnknownCode", "XX", false, ""},
                    PhraseCase{"OddLength", "RAS", false, ""},
                    PhraseCase{"IntensityAlone", "-", false, ""},
                    PhraseCase{"TooManyKinds", "RASNPLGR", false, ""},
                    PhraseCase{"NoSignificantWeather", "NSW", false, ""}),
    [](const testing::TestParamInfo<PhraseCase> &info) { return std::string(info.param.name); });

// Stands in for the host's translation. The angle brackets mark the text that went through it,
// which is how the test below tells phrases from raw groups.
void Upper(const char *english, char *out, std::size_t size) {
    TextFormat(out, size, "<%s>", english);
}

TEST(WeatherText, JoinsTranslatedPhrasesAndKeepsUnknownGroups) {
    char out[128];
    metarfeed::DescribeWeather("  -SN BR  XX1 +TSRA", Upper, out, sizeof out);
    EXPECT_STREQ(out, "<light snow>; <mist>; XX1; <thunderstorm with heavy rain>");
    metarfeed::DescribeWeather("", Upper, out, sizeof out);
    EXPECT_STREQ(out, "");
    // Twelve bytes hold eleven characters and the terminator. "<light snow" is exactly eleven, so
    // the closing bracket and the whole second phrase are lost.
    char small[12];
    metarfeed::DescribeWeather("-SN BR", Upper, small, sizeof small);
    EXPECT_STREQ(small, "<light snow"); // cut to its buffer
}

} // namespace
