// ReadForecastDocument on small documents written in windows-1251.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "forecast_reader.h"
#include "loopback_server.h"
#include "owned_text.h"
#include "test_host.h"
#include "test_locale.h"

namespace sixcast {
namespace {

// An index whose text is missing shows as "?", apart from the "-" of kNoWord. A record that refers
// to an absent word therefore fails its comparison instead of passing as one without a word.
std::string WordName(int32_t word) {
    if (word == kNoWord)
        return "-";
    const char *text = WordText(word);
    return text != nullptr ? text : "?";
}

// A record as one line: time|cloud|pressure|temperature|humidity|direction|velocity|falls.
std::string Describe(const ForecastRecord &r) {
    // Starting from a std::string makes each following + a string concatenation. An empty field
    // leaves two bars side by side, so "|||1000||-||-" has no text at all, temperature 1000 and
    // neither word.
    return std::string(r.time) + "|" + r.cloudCover + "|" + r.pressure + "|" + std::to_string(r.temperature) +
           "|" + r.humidity + "|" + WordName(r.windDirection) + "|" + r.windVelocity + "|" + WordName(r.falls);
}

// Each test gets a zeroed instance, a reset host and the "C" time locale. Tests call MakeWords
// themselves, after they have set translations or an allocator, because the word table takes its
// texts when it is made.
class ForecastReader : public testing::Test {
  protected:
    void SetUp() override {
        testhost::Host::instance().reset();
        std::setlocale(LC_TIME, "C");
        // Read goes by recordCount even when a document leaves the instance untouched, so the
        // count has to start from a known zero.
        std::memset(&instance_, 0, sizeof instance_);
    }
    void TearDown() override {
        // The word table, the text allocator and the locale belong to the process, not to the
        // fixture. Left as they are, they would carry over into the next test.
        FreeWordTable();
        SetTextAllocator(nullptr);
        std::setlocale(LC_TIME, "C");
    }
    void MakeWords() { MakeWordTable(testhost::Host::instance().services()); }

    // Reads tests/fixtures/sixcast/<name> and describes the records counted.
    std::vector<std::string> Read(const std::string &name) {
        // The instance is not cleared between calls, so a second Read in one test shows what the
        // reader itself does with earlier records.
        ReadForecastDocument(&instance_, loopback::fixturePath("sixcast/" + name).c_str());
        std::vector<std::string> records;
        // EXPECT_LE does not stop the test, so the loop below repeats the bound to stay inside the
        // array when the count is wrong.
        EXPECT_LE(instance_.recordCount, kMaxRecords);
        for (uint32_t i = 0; i < instance_.recordCount && i < kMaxRecords; ++i)
            records.push_back(Describe(instance_.area.records[i]));
        return records;
    }

    SixcastInstance instance_;
};

// The first five timesteps, other children of the point skipped.
TEST_F(ForecastReader, TakesFirstFiveTimesteps) {
    MakeWords();
    std::vector<std::string> records = Read("seven_timesteps.xml");
    std::vector<std::string> times;
    // The time is the first field, so the text before the first bar is enough to tell which
    // timesteps were taken.
    for (const std::string &r : records)
        times.push_back(r.substr(0, r.find('|')));
    EXPECT_EQ(instance_.recordCount, 5u);
    EXPECT_EQ(times, (std::vector<std::string>{"step 1", "step 2", "step 3", "step 4", "step 5"}));
}

TEST_F(ForecastReader, FormatsEachField) {
    MakeWords();
    // Temperature 1000 marks a timestep that gave none, distinct from the 0 in the third row. A
    // record with a direction but no velocity still gets the unit, hence " m/sec".
    EXPECT_EQ(Read("fields.xml"), (std::vector<std::string>{
                                      "full|40%|750 mm Hg|-3|12345%|north-east|3 m/sec|rain",
                                      "|||1000||-||-", // an empty timestep still counts
                                      "abc|||0||north-east| m/sec|rain",
                                      "empty|||1000||-||-", // no direction: the velocity is not read
                                      "|||7||north-west| m/sec|-",
                                  }));
}

TEST_F(ForecastReader, KeepsAUnitOnlyWhereItFits) {
    MakeWords();
    const std::string cloud(45, '5');
    // Velocity holds 14 characters: 8 digits and " m/sec" make 14 and fit, while 9 digits would
    // need 15 and stay without the unit. Pressure differs: 17 digits and " mm Hg" make 23 and fit,
    // but a longer value leaves the field empty.
    EXPECT_EQ(Read("lengths.xml"), (std::vector<std::string>{
                                       "3/5/2009 09:00 and a long tai|" + cloud + "%|" + std::string(17, '1') +
                                           " mm Hg|1000|75%|nord|88888888 m/sec|-",
                                       "18|||1000||south|" + std::string(9, '9') + "|-",
                                       "30|||1000||west|" + std::string(14, '7') + "|-",
                                   }));
}

// A UTF-8 cloud cover cut at its 45 bytes inside a character loses that
// character before its "%", so the value stays UTF-8.
TEST_F(ForecastReader, ACloudCoverCutInsideACharacterLosesIt) {
    MakeWords();
    std::vector<std::string> records = Read("cut_character.xml");
    ASSERT_EQ(records.size(), 2u);
    // Each letter takes two bytes in UTF-8, so 22 of them fill 44 of the 45 bytes. Byte 45 would
    // be half of a 23rd letter and has to go.
    std::string letters;
    for (int i = 0; i < 22; ++i)
        letters += "\u0431";
    // The search starts just past "cut|", so it finds the bar that ends the cloud cover. The 6
    // below does the same for "whole|".
    EXPECT_EQ(records[0].substr(0, records[0].find("|", 4)), "cut|" + letters + "%");
    EXPECT_EQ(records[1].substr(0, records[1].find("|", 6)), "whole|" + letters + "%");
}

TEST_F(ForecastReader, MeasuresUnitsByTheirTranslation) {
    // The translations must be in place before MakeWords. With the longer unit, 17 digits need 17
    // + 1 + 13 = 31 characters and the pressure comes out empty, while "750 mm of mercury" needs
    // only 17.
    auto &translations = testhost::Host::instance().translations;
    translations["mm Hg"] = "mm of mercury"; // 13 characters
    translations["m/sec"] = "m/s";
    translations["nord"] = "N";
    MakeWords();
    EXPECT_EQ(Read("lengths.xml")[0], "3/5/2009 09:00 and a long tai|" + std::string(45, '5') +
                                          "%||1000|75%|N|88888888 m/s|-");
    EXPECT_EQ(Read("fields.xml")[0], "full|40%|750 mm of mercury|-3|12345%|north-east|3 m/s|rain");
}

void *NoMemory(std::size_t) {
    return nullptr;
}

// With every copy failing, the reader has to store kNoWord rather than the index of an absent
// word, which Describe would show as "?". The 18-digit pressure survives here because there is no
// unit to make room for.
TEST_F(ForecastReader, AbsentWordsGiveNoReferenceAndNoUnit) {
    SetTextAllocator(NoMemory);
    MakeWords();
    EXPECT_EQ(Read("fields.xml")[0], "full|40%|750|-3|12345%|-|3|-");
    EXPECT_EQ(Read("lengths.xml")[1], "18||" + std::string(18, '2') + "|1000||-|" + std::string(9, '9') + "|-");
}

// A file that is not XML and one that does not exist must both leave the count and the records of
// the previous read in place.
TEST_F(ForecastReader, UnloadableDocumentKeepsRecords) {
    MakeWords();
    std::vector<std::string> before = Read("fields.xml");
    ASSERT_EQ(before.size(), 5u);
    EXPECT_EQ(Read("not_xml.txt"), before);
    EXPECT_EQ(Read("no_such_file.xml"), before);
}

TEST_F(ForecastReader, ADocumentWithoutPointHasNoRecords) {
    MakeWords();
    // This first read makes the count nonzero, so the zero below must come from the second
    // document and not from SetUp.
    ASSERT_EQ(Read("fields.xml").size(), 5u);
    EXPECT_TRUE(Read("no_point.xml").empty());
    EXPECT_EQ(instance_.recordCount, 0u);
}

TEST_F(ForecastReader, ClearsARecordBeforeFillingIt) {
    MakeWords();
    std::memset(&instance_.area, 0xAB, sizeof instance_.area); // as an error text or a new block leaves it
    // The second timestep supplies little but its time, so 0xAB bytes left in its other fields
    // would show in the text.
    EXPECT_EQ(Read("seven_timesteps.xml")[1], "step 2|||1000||-||-");
}

// One time locale with the times expected for the two records of dates.xml.
struct LocaleDates {
    const char *locale;
    const char *first;
    const char *second;
};

// The second date has month 0, which shows where each order puts the month and whether it is
// padded: "5.00.2009" in German, "2009-0-5" in Swedish.
const LocaleDates kLocaleDates[] = {
    {"en_US.UTF-8", "3/5/2009 09:00", "0/5/2009 09:00"},
    {"de_DE.UTF-8", "5.03.2009 09:00", "5.00.2009 09:00"},
    {"sv_SE.UTF-8", "2009-3-5 09:00", "2009-0-5 09:00"},
    {"ce_RU.UTF-8", "3.5.2009 09:00", "0.5.2009 09:00"}, // no order fits: month, day, year with "."
};

TEST_F(ForecastReader, WritesDatesInTheOrderOfTheTimeLocale) {
    MakeWords();
    for (const LocaleDates &c : kLocaleDates) {
        SCOPED_TRACE(c.locale);
        std::string why;
        // The locale has to be set before Read, which writes the dates into the records. The words
        // need no remaking between rounds.
        ASSERT_TRUE(UseTimeLocale(c.locale, &why)) << why;
        std::vector<std::string> records = Read("dates.xml");
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].substr(0, records[0].find('|')), c.first);
        EXPECT_EQ(records[1].substr(0, records[1].find('|')), c.second);
    }
}

} // namespace
} // namespace sixcast
