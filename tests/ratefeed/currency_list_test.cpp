// The "cbr.list" setting: what Init accepts, which codes it keeps and how
// Store writes them back.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ecshttp.h"
#include "ratefeed.h"
#include "test_host.h"

namespace {

// Runs the currency setting through a whole cycle: a value goes into a settings list, Init parses
// it into the instance, and Store writes it out in normal form. The table gives for each input the
// result of Init, the number of codes kept and the text written back. A star and a count of zero
// both stand for every currency. Cases that Init refuses stop there, and the others end with Done.
struct ListCase {
    const char *name;
    bool present;          // false: no "cbr.list" in the settings at all
    std::string value;
    uint32_t initResult;
    uint32_t codeCount;    // when Init succeeds
    std::string stored;    // what Store writes back
};

void PrintTo(const ListCase &c, std::ostream *out) { *out << c.name; }

// Gives "C10 C11 ... C34 ", five codes more than are kept.
std::string TwentyFiveCodes() {
    std::string codes;
    for (int i = 0; i < 25; ++i)
        codes += "C" + std::to_string(10 + i) + " ";
    return codes;
}

// Gives "C10 " to "C29 ", with the trailing space that Store writes after each code.
std::string FirstTwentyStored() {
    std::string codes;
    for (int i = 0; i < 20; ++i)
        codes += "C" + std::to_string(10 + i) + " ";
    return codes;
}

class CurrencyList : public testing::TestWithParam<ListCase> {};

// Init accepts the list and Store writes it back.
TEST_P(CurrencyList, RoundTrip) {
    const ListCase &c = GetParam();
    testhost::FieldList settings;
    if (c.present)
        settings.set("cbr.list", c.value);

    RateInstance instance;
    // The fill makes any field that Init forgets to set show up as garbage instead of a lucky
    // zero.
    std::memset(&instance, 0xAB, sizeof instance); // the host's block is not cleared
    ASSERT_EQ(ratefeed::Init(settings.handle(), &instance), c.initResult);
    if (c.initResult != INIT_READY)
        return;
    EXPECT_EQ(instance.codeCount, c.codeCount);
    // Checks the whole table and not just the codes in use: because of the fill, every entry's
    // last byte is zero only if Init wrote it.
    for (uint32_t i = 0; i < kMaxCodes; ++i)
        EXPECT_EQ(instance.codes[i][kCodeEntrySize - 1], '\0') << "entry " << i;

    testhost::FieldList stored;
    EXPECT_EQ(ratefeed::Store(&instance, stored.handle()), 0u);
    EXPECT_EQ(stored.fields(), (testhost::Fields{{"cbr.list", c.stored}}));
    ratefeed::Done(&instance);
}

// Only a space separates codes, and a token is cut to three characters. "USD,EUR" is therefore one
// token of seven characters and is stored as "USD ". A value of spaces alone selects everything,
// while an empty or absent one is refused.
INSTANTIATE_TEST_SUITE_P(
    Settings, CurrencyList,
    testing::Values(ListCase{"Star", true, "*", INIT_READY, 0, "*"},
                    ListCase{"StarFirstIgnoresTheRest", true, "*USD", INIT_READY, 0, "*"},
                    ListCase{"OnlySpacesSelectsEverything", true, "   ", INIT_READY, 0, "*"},
                    ListCase{"TwoCodes", true, "USD EUR", INIT_READY, 2, "USD EUR "},
                    ListCase{"RunsOfSpaces", true, "  USD    EUR  ", INIT_READY, 2, "USD EUR "},
                    ListCase{"TwentyFiveCodesKeepTwenty", true, TwentyFiveCodes(), INIT_READY, 20,
                             FirstTwentyStored()},
                    ListCase{"LongTokenKeepsThreeCharacters", true, "EURO", INIT_READY, 1, "EUR "},
                    ListCase{"ShortTokenStaysShort", true, "X", INIT_READY, 1, "X "},
                    ListCase{"CommaIsNoSeparator", true, "USD,EUR", INIT_READY, 1, "USD "},
                    ListCase{"TabIsNoSeparator", true, "USD\tEUR", INIT_READY, 1, "USD "},
                    ListCase{"Absent", false, "", INIT_BAD_SETTINGS, 0, ""},
                    ListCase{"Empty", true, "", INIT_BAD_SETTINGS, 0, ""}),
    [](const testing::TestParamInfo<ListCase> &info) { return std::string(info.param.name); });

TEST(CurrencyListLifecycle, GetResultRightAfterInitAddsNothing) {
    testhost::FieldList settings;
    settings.set("cbr.list", "USD");
    RateInstance instance{};
    ASSERT_EQ(ratefeed::Init(settings.handle(), &instance), INIT_READY);
    testhost::FieldList output;
    // A field that was there before, to show that GetResult neither removes nor changes what the
    // caller's list contains.
    output.set("Other", "kept");
    EXPECT_EQ(ratefeed::GetResult(&instance, output.handle()), 0u);
    EXPECT_EQ(output.fields(), (testhost::Fields{{"Other", "kept"}}));
    EXPECT_EQ(ratefeed::GetResult(&instance, FIELD_LIST_NONE), 1u); // a copy that fails
    ratefeed::Done(&instance);
}

} // namespace
