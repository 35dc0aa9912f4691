// ReadDailyForecast on small documents, with a host whose translations a
// test records.
#include <clocale>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "daily_reader.h"
#include "loopback_server.h"
#include "test_locale.h"

namespace daycast {
namespace {

std::vector<std::string> gAsked;                   // every text slot 0 was asked for
std::map<std::string, std::string> gTranslations; // slot 0 answers these

uint32_t RecordingTranslate(const char *text, char *out, uint32_t size) {
    gAsked.emplace_back(text);
    auto found = gTranslations.find(text);
    if (found == gTranslations.end() || found->second.size() >= size)
        return 0;
    std::memcpy(out, found->second.c_str(), found->second.size() + 1);
    return 1;
}

const HostServices kHost = {RecordingTranslate, nullptr, nullptr, nullptr, nullptr};

std::string Number(int32_t value) {
    return value == NO_TEMPERATURE ? "-" : std::to_string(value);
}

// A day as one line: date|low C|high C|low F|high F|conditions.
std::string Describe(const DayRecord &d) {
    return std::string(d.date) + "|" + Number(d.lowCelsius) + "|" + Number(d.highCelsius) + "|" +
           Number(d.lowFahrenheit) + "|" + Number(d.highFahrenheit) + "|" + d.conditions;
}

class DailyReader : public testing::Test {
  protected:
    void SetUp() override {
        gAsked.clear();
        gTranslations.clear();
        gModule.host = &kHost;
        std::setlocale(LC_TIME, "C");
        std::memset(&instance_, 0xAB, sizeof instance_); // a new host block holds anything
        instance_.dayCount = 0;
    }
    void TearDown() override {
        gModule.host = nullptr;
        std::setlocale(LC_TIME, "C");
    }

    std::vector<std::string> Read(const std::string &name) {
        ReadDailyForecast(&instance_, loopback::fixturePath("daycast/" + name).c_str());
        std::vector<std::string> days;
        EXPECT_LE(instance_.dayCount, kMaxDays);
        for (uint32_t i = 0; i < instance_.dayCount && i < kMaxDays; ++i)
            days.push_back(Describe(instance_.area.days[i]));
        return days;
    }

    DaycastInstance instance_;
};

// The first seven forecast days, other children skipped.
TEST_F(DailyReader, TakesFirstSevenDays) {
    std::vector<std::string> days = Read("nine.xml");
    EXPECT_EQ(days, (std::vector<std::string>{
                        "6/01/2026, day 1|-|-|-|-|Clear",
                        "6/02/2026, day 2|-|-|-|-|Sunny",
                        "6/03/2026, day 3|-|-|-|-|Mostly Sunny",
                        "6/04/2026, day 4|-|-|-|-|Partly Sunny",
                        "6/05/2026, day 5|-|-|-|-|Partly Cloudy",
                        "6/06/2026, day 6|-|-|-|-|Mostly Cloudy",
                        "6/07/2026, day 7|-|-|-|-|Cloudy",
                    }));
    EXPECT_EQ(gAsked.size(), 7u);
}

TEST_F(DailyReader, ReadsEachDaysFields) {
    gTranslations["Chance of Snow"] = "Possible snow";
    EXPECT_EQ(Read("three.xml"), (std::vector<std::string>{
                                     "6/05/2026, 9:00 PM MSK|-3|5|27|41|Possible snow",
                                     // No date: empty; "1000" is no value, "N/A" reads as 0.
                                     "|-3|0|-|-|Thunderstorm",
                                     // An empty text is no value; no "conditions" reads as "".
                                     "12/12/2026, |7|-|-|-|",
                                 }));
    // Asked once a day, also for the day without conditions; the
    // txt_forecast part of the document is never read.
    EXPECT_EQ(gAsked, (std::vector<std::string>{"Chance of Snow", "Thunderstorm", ""}));
}

TEST_F(DailyReader, CopiesUntranslatedConditionsWithZerosBehind) {
    Read("three.xml");
    const char *conditions = instance_.area.days[1].conditions;
    EXPECT_STREQ(conditions, "Thunderstorm");
    for (std::size_t i = std::strlen("Thunderstorm"); i < kConditionsSize; ++i)
        ASSERT_EQ(conditions[i], '\0') << i;
}

TEST_F(DailyReader, ReadsWithoutAHost) {
    gModule.host = nullptr; // as a fuzz program calls it
    EXPECT_EQ(Read("three.xml")[0], "6/05/2026, 9:00 PM MSK|-3|5|27|41|Chance of Snow");
}

TEST_F(DailyReader, PassesTheDocumentsBytesUnchanged) {
    // No encoding declaration: UTF-8, as it stands.
    EXPECT_EQ(Read("no_declaration.xml"),
              (std::vector<std::string>{"6/05/2026, \xd0\x9f\xd1\x82, 5 \xd0\xb8\xd1\x8e\xd0\xbd\xd1\x8f|-|-|-|-|Haze"}));
}

TEST_F(DailyReader, CutsTheDateLineToThirtyCharacters) {
    std::vector<std::string> days = Read("long_pretty.xml");
    ASSERT_EQ(days.size(), 1u);
    EXPECT_STREQ(instance_.area.days[0].date, "6/05/2026, 9:00 PM Moscow Stan");
    EXPECT_EQ(std::strlen(instance_.area.days[0].date), 30u);
}

TEST_F(DailyReader, OrdersTheDateByTheTimeLocale) {
    struct LocaleCase {
        const char *locale;
        const char *date;
    };
    // ce_RU's order fits none of the three: the query fails.
    const LocaleCase cases[] = {
        {"de_DE.UTF-8", "5.06.2026, 9:00 PM MSK"},
        {"sv_SE.UTF-8", "2026-06-5, 9:00 PM MSK"},
        {"ce_RU.UTF-8", "6.05.2026, 9:00 PM MSK"},
    };
    for (const LocaleCase &c : cases) {
        SCOPED_TRACE(c.locale);
        std::string why;
        ASSERT_TRUE(UseTimeLocale(c.locale, &why)) << why;
        Read("three.xml");
        EXPECT_STREQ(instance_.area.days[0].date, c.date);
    }
}

TEST_F(DailyReader, DocumentWithoutDaysGivesNoDays) {
    Read("three.xml");
    EXPECT_TRUE(Read("no_simpleforecast.xml").empty());
    EXPECT_EQ(instance_.dayCount, 0u);
}

TEST_F(DailyReader, UnreadableFileKeepsTheDays) {
    Read("three.xml");
    for (const char *name : {"not_xml.txt", "missing.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(name).size(), 3u);
    }
}

} // namespace
} // namespace daycast
