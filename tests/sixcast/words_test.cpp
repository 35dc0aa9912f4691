// The direction and precipitation codes, and the module's word table.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "forecast_words.h"
#include "owned_text.h"
#include "test_host.h"
#include "word_table.h"

namespace sixcast {
namespace {

// One row for either table below: the text passed in and the word index expected back, kNoWord
// where the text has no meaning.
struct CodeCase {
    const char *text; // code page 1251 bytes
    int32_t word;
};

// С D1, Ю DE, З C7, В C2.
const CodeCase kDirections[] = {
    {"\xD1", kNord},
    {"\xDE", kSouth},
    {"\xC7", kWest},
    {"\xC2", kEast},
    {"\xD1\xC2", kNorthEast},
    {"\xD1\xC7", kNorthWest},
    {"\xDE\xC2", kSouthEast},
    {"\xDE\xC7", kSouthWest},
    {"\xD1\xC2\xC2", kNorthEast},    // two-letter form, whatever follows
    {"\xDE\xC7 gusty", kSouthWest},
    {"\xD1-\xC2", kNorthEast},
    {"\xD1-\xC7", kNorthWest},
    {"\xDE-\xC2", kSouthEast},
    {"\xDE-\xC7", kSouthWest},
    {"\xD1-\xC2\xC2", kNoWord},      // hyphenated form only as the whole text
    {"\xD1 ", kNoWord},
    {"\xF1", kNoWord},               // lowercase es
    {"\xF1\xE2", kNoWord},
    {"N", kNoWord},
    {"NE", kNoWord},
    {"\xC2\xD1", kNoWord},           // east-north is no direction
    {"\xD1-", kNoWord},
    {"-\xC2", kNoWord},
    {"\xC2-\xD1", kNoWord},
};

TEST(DirectionWord, FollowsTheDirectionTable) {
    for (const CodeCase &c : kDirections) {
        // The texts are single code page 1251 bytes, so PrintToString is used to put them into the
        // trace in printable form.
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(DirectionWord(c.text), c.word);
    }
}

// "30" counts as snow because only the "3" matters, while " 1" gives no word because a leading
// space is not skipped.
const CodeCase kFalls[] = {
    {"1", kRain}, {"1x", kRain}, {"2", kSnowWithRain}, {"3", kSnow}, {"30", kSnow},
    {"0", kNoWord}, {"4", kNoWord}, {" 1", kNoWord}, {"", kNoWord},
};

TEST(FallsWord, DecidesByTheFirstCharacter) {
    for (const CodeCase &c : kFalls) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FallsWord(c.text), c.word);
    }
}

// Fails the allocations whose ordinal (from 0) is set in gFailing.
unsigned gAllocations = 0;
// Bit n fails allocation n: the value 1 fails only the first, and 0 lets all succeed.
uint32_t gFailing = 0;

// Failed calls are counted too, so later ordinals do not shift. Memory comes from malloc because
// the texts are released with free.
void *FailingAllocate(std::size_t bytes) {
    unsigned ordinal = gAllocations++;
    // Shifting a 32-bit value by 32 or more is undefined, so allocations past the mask simply
    // succeed.
    if (ordinal < 32 && (gFailing & (1u << ordinal)) != 0)
        return nullptr;
    return std::malloc(bytes);
}

// The counter and the mask are zeroed before each test, so ordinals start from 0 when a test
// installs FailingAllocate.
class WordTable : public testing::Test {
  protected:
    void SetUp() override {
        testhost::Host::instance().reset();
        gAllocations = 0;
        gFailing = 0;
    }
    void TearDown() override {
        FreeWordTable();
        SetTextAllocator(nullptr);
    }
    const HostServices *host() { return testhost::Host::instance().services(); }
};

TEST_F(WordTable, TranslateWordCopiesTheTranslationOrTheWord) {
    testhost::Host::instance().translations["snow"] = "Schnee";
    char *translated = TranslateWord(host(), "snow");
    char *untranslated = TranslateWord(host(), "rain");
    ASSERT_NE(translated, nullptr);
    ASSERT_NE(untranslated, nullptr);
    EXPECT_STREQ(translated, "Schnee");
    EXPECT_STREQ(untranslated, "rain");
    // Each result is a separate copy owned by the caller, also when the word had no translation.
    std::free(translated);
    std::free(untranslated);
}

TEST_F(WordTable, TranslateWordGivesNoneWhenTheCopyFails) {
    gFailing = 1;
    SetTextAllocator(FailingAllocate);
    EXPECT_EQ(TranslateWord(host(), "snow"), nullptr);
}

TEST_F(WordTable, HoldsTheThirteenWordsInTableOrder) {
    testhost::Host::instance().translations["mm Hg"] = "mmHg";
    MakeWordTable(host());
    const char *expected[kWordCount] = {"nord",       "south", "west", "east",             "north-east",
                                        "north-west", "south-east", "south-west", "m/sec", "rain",
                                        "snow with a rain", "snow", "mmHg"};
    for (int32_t word = 0; word < kWordCount; ++word) {
        // The assertion ends the test on a missing word before its text is compared.
        ASSERT_NE(WordText(word), nullptr) << word;
        EXPECT_STREQ(WordText(word), expected[word]);
    }
    // Both ends are checked: kNoWord and the first index past the table give null.
    EXPECT_EQ(WordText(kNoWord), nullptr);
    EXPECT_EQ(WordText(kWordCount), nullptr);
}

TEST_F(WordTable, AWordWhoseCopyFailedIsAbsent) {
    // This relies on MakeWordTable making one allocation per word in table order, so that ordinal
    // and word index agree. With north-east at 4 and m/sec at 8, the mask is 0x110.
    gFailing = (1u << kNorthEast) | (1u << kMetresPerSecond);
    SetTextAllocator(FailingAllocate);
    MakeWordTable(host());
    EXPECT_EQ(WordText(kNorthEast), nullptr);
    EXPECT_EQ(WordText(kMetresPerSecond), nullptr);
    EXPECT_EQ(WordIfPresent(kNorthEast), kNoWord);
    EXPECT_EQ(WordIfPresent(kNorthWest), kNorthWest);
    // The last word of the table is still there, so a failed copy does not stop the ones after it.
    EXPECT_STREQ(WordText(kMillimetresHg), "mm Hg");
    FreeWordTable(); // skips the absent ones
    // This word was present before the call, so null shows that freeing also clears the entries.
    EXPECT_EQ(WordText(kNorthWest), nullptr);
}

} // namespace
} // namespace sixcast
