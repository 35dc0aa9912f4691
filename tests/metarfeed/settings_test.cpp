// The "ICAO" setting: one to four station codes.
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "metar_instance.h"
#include "metarfeed.h"
#include "test_host.h"

namespace {

// Passes a value of the setting through Init and reads it back through Store, which shows both
// what is accepted and the form it is kept in: capitals, one blank between codes. For a refused
// value only the result of Init is compared, so the stored text of those cases is left empty.
struct SettingCase {
    const char *name;
    const char *value; // nullptr: absent
    uint32_t init;
    const char *stored;
};

void PrintTo(const SettingCase &c, std::ostream *out) { *out << c.name; }

class Setting : public testing::TestWithParam<SettingCase> {};

TEST_P(Setting, RoundTrip) {
    const SettingCase &c = GetParam();
    testhost::FieldList settings;
    if (c.value != nullptr)
        settings.set("ICAO", c.value);
    metarfeed::MetarInstance instance;
    std::memset(&instance, 0xAB, sizeof instance); // the host's block is not cleared
    ASSERT_EQ(metarfeed::Init(settings.handle(), &instance), c.init);
    // An instance that Init refused is neither stored nor handed to Done.
    if (c.init != INIT_READY)
        return;
    testhost::FieldList stored;
    EXPECT_EQ(metarfeed::Store(&instance, stored.handle()), 0u);
    // The stored text is the tidied list, not the user's own: " eddb, KJFK ,uuee   " comes back as
    // "EDDB KJFK UUEE".
    EXPECT_EQ(stored.get("ICAO"), c.stored);
    metarfeed::Done(&instance);
}

// LongValue holds two good codes, and BlanksAndCommas shows that runs of blanks are accepted, so
// it is the length of the text that gets it refused. Five is refused outright and not cut to its
// first four codes.
INSTANTIATE_TEST_SUITE_P(
    Codes, Setting,
    testing::Values(SettingCase{"One", "EDDB", INIT_READY, "EDDB"},
                    SettingCase{"SmallLetters", "eddb", INIT_READY, "EDDB"},
                    SettingCase{"BlanksAndCommas", " eddb, KJFK ,uuee   ", INIT_READY, "EDDB KJFK UUEE"},
                    SettingCase{"DigitsAfterTheFirst", "K1V4", INIT_READY, "K1V4"},
                    SettingCase{"Four", "EDDB KJFK UUEE RJTT", INIT_READY, "EDDB KJFK UUEE RJTT"},
                    SettingCase{"Five", "EDDB KJFK UUEE RJTT EGLL", INIT_BAD_SETTINGS, ""},
                    SettingCase{"Absent", nullptr, INIT_BAD_SETTINGS, ""},
                    SettingCase{"Empty", "", INIT_BAD_SETTINGS, ""},
                    SettingCase{"SeparatorsOnly", " , ", INIT_BAD_SETTINGS, ""},
                    SettingCase{"ThreeLetters", "JFK", INIT_BAD_SETTINGS, ""},
                    SettingCase{"FiveLetters", "EDDBX", INIT_BAD_SETTINGS, ""},
                    SettingCase{"DigitFirst", "1EDD", INIT_BAD_SETTINGS, ""},
                    SettingCase{"QueryCharacters", "ED&B", INIT_BAD_SETTINGS, ""},
                    SettingCase{"LongValue", "EDDB                                                              KJFK",
                                INIT_BAD_SETTINGS, ""}),
    [](const testing::TestParamInfo<SettingCase> &info) { return std::string(info.param.name); });

} // namespace
