// The "list" and "base" settings: what Init accepts and how Store writes
// them back.
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "ecbrates.h"
#include "test_host.h"

namespace {

// Passes each row's settings to Init and, if they are accepted, compares what Store writes back. A
// null pointer leaves the key out, which is a separate case from an empty text: for the base both
// mean EUR, for the list both are refused. Done follows only an accepted Init, so a refused one
// must not leave anything to release.
struct SettingsCase {
    const char *name;
    const char *list; // nullptr: absent
    const char *base; // nullptr: absent
    uint32_t init;
    testhost::Fields stored;
};

void PrintTo(const SettingsCase &c, std::ostream *out) { *out << c.name; }

class Settings : public testing::TestWithParam<SettingsCase> {};

TEST_P(Settings, RoundTrip) {
    const SettingsCase &c = GetParam();
    testhost::FieldList settings;
    if (c.list != nullptr)
        settings.set("list", c.list);
    if (c.base != nullptr)
        settings.set("base", c.base);
    ecbrates::EcbInstance instance;
    std::memset(&instance, 0xAB, sizeof instance); // the host's block is not cleared
    ASSERT_EQ(ecbrates::Init(settings.handle(), &instance), c.init);
    if (c.init != INIT_READY)
        return;
    testhost::FieldList stored;
    EXPECT_EQ(ecbrates::Store(&instance, stored.handle()), 0u);
    EXPECT_EQ(stored.fields(), c.stored);
    ecbrates::Done(&instance);
}

// The two keys treat a long code differently: "EURO" in the list is cut to EUR, but as the base it
// is refused, since a base must be exactly three letters. Small letters become capitals, repeated
// blanks collapse, and each stored code is followed by a blank, while "*" is stored alone.
INSTANTIATE_TEST_SUITE_P(
    Keys, Settings,
    testing::Values(SettingsCase{"BaseDefaultsToEuro", "USD GBP JPY", nullptr, INIT_READY,
                                 {{"list", "USD GBP JPY "}, {"base", "EUR"}}},
                    SettingsCase{"EmptyBaseIsEuro", "*", "", INIT_READY, {{"list", "*"}, {"base", "EUR"}}},
                    SettingsCase{"CapitalsKept", "usd  Gbp", "usd", INIT_READY,
                                 {{"list", "USD GBP "}, {"base", "USD"}}},
                    SettingsCase{"LongCodeCut", "EURO", "CHF", INIT_READY, {{"list", "EUR "}, {"base", "CHF"}}},
                    SettingsCase{"ListAbsent", nullptr, "USD", INIT_BAD_SETTINGS, {}},
                    SettingsCase{"ListEmpty", "", "USD", INIT_BAD_SETTINGS, {}},
                    SettingsCase{"BaseTooLong", "USD", "EURO", INIT_BAD_SETTINGS, {}},
                    SettingsCase{"BaseTooShort", "USD", "EU", INIT_BAD_SETTINGS, {}},
                    SettingsCase{"BaseNotLetters", "USD", "E1R", INIT_BAD_SETTINGS, {}},
                    SettingsCase{"BaseList", "USD", "USD GBP", INIT_BAD_SETTINGS, {}}),
    [](const testing::TestParamInfo<SettingsCase> &info) { return std::string(info.param.name); });

} // namespace
