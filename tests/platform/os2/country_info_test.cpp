// DosQueryCtryInfo under real locales: the date order and separator follow
// the process's LC_TIME, the decimal separator its LC_NUMERIC.
#include <clocale>
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "os2api.h"
#include "test_locale.h"

namespace {

// Checks what DosQueryCtryInfo writes as the process locale changes. Query carries one call's
// result, buffer and reported length from QueryCountry to a test, with both outputs pre-filled so
// that untouched bytes can be told from written ones. The tests pick a locale through the
// CountryInfo fixture, whose TearDown puts the process back to "C", since setlocale acts on the
// whole process and would leak into the next test.
struct Query {
    APIRET result;
    COUNTRYINFO info;
    uint32_t actual;
};

Query QueryCountry(uint32_t size = sizeof(COUNTRYINFO)) {
    Query q;
    // 0xAB in every byte makes an unwritten fsDateFmt read as 0xABABABAB, which is no date order
    // in the table below.
    std::memset(&q.info, 0xAB, sizeof q.info);
    q.actual = 0xDEAD;
    COUNTRYCODE code{0, 0};
    q.result = DosQueryCtryInfo(size, &code, &q.info, &q.actual);
    return q;
}

class CountryInfo : public testing::Test {
  protected:
    void TearDown() override { setlocale(LC_ALL, "C"); }
    void Use(int category, const char *name) {
        std::string why;
        ASSERT_TRUE(UseLocale(category, name, &why)) << why;
    }
};

struct LocaleCase {
    const char *locale;
    uint32_t dateFormat;
    const char *separator;
};

// gtest finds this by argument-dependent lookup and shows the locale name instead of the struct's
// raw bytes.
void PrintTo(const LocaleCase &c, std::ostream *out) { *out << c.locale; }

class CountryDate : public CountryInfo, public testing::WithParamInterface<LocaleCase> {};

TEST_P(CountryDate, FollowsTheTimeLocale) {
    // An ASSERT in Use returns only from Use, so the wrapper is what stops the test before it
    // queries under the wrong locale.
    ASSERT_NO_FATAL_FAILURE(Use(LC_TIME, GetParam().locale));
    Query q = QueryCountry();
    ASSERT_EQ(q.result, NO_ERROR);
    EXPECT_EQ(q.actual, 44u);
    EXPECT_EQ(q.info.country, 0u);
    EXPECT_EQ(q.info.codepage, 0u);
    EXPECT_EQ(q.info.fsDateFmt, GetParam().dateFormat);
    EXPECT_STREQ(q.info.szDateSeparator, GetParam().separator);
    EXPECT_STREQ(q.info.szDecimal, ".") << "LC_NUMERIC is still C";
}

const LocaleCase kLocales[] = {
    {"C", 0, "/"},
    {"en_US.UTF-8", 0, "/"},
    {"de_DE.UTF-8", 1, "."},
    {"sv_SE.UTF-8", 2, "-"},
};

INSTANTIATE_TEST_SUITE_P(Locales, CountryDate, testing::ValuesIn(kLocales),
                         [](const testing::TestParamInfo<LocaleCase> &info) {
                             // gtest wants only letters, digits and underscores here, so
                             // "de_DE.UTF-8" becomes "de_DE"; "C" has no dot, find gives npos and
                             // substr keeps it whole.
                             std::string name = info.param.locale;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(CountryInfo, FailsForDateFormatsOfNoKnownOrder) {
    // ce_RU writes year, day, month; ja_JP separates with a multibyte
    // character. The caller then falls back to its own defaults.
    for (const char *locale : {"ce_RU.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(locale);
        ASSERT_NO_FATAL_FAILURE(Use(LC_TIME, locale));
        Query q = QueryCountry();
        EXPECT_EQ(q.result, ERROR_NLS_NO_COUNTRY_FILE);
        EXPECT_EQ(q.actual, 0xDEADu) << "nothing is written on an error";
        EXPECT_EQ(q.info.fsDateFmt, 0xABABABABu);
    }
}

// Going to German, back to C and to German again (1, 0, 1) catches an answer cached from an
// earlier query.
TEST_F(CountryInfo, ReadsTheLocaleInEffectAtEachQuery) {
    ASSERT_NO_FATAL_FAILURE(Use(LC_TIME, "de_DE.UTF-8"));
    EXPECT_EQ(QueryCountry().info.fsDateFmt, 1u);
    ASSERT_NO_FATAL_FAILURE(Use(LC_TIME, "C"));
    EXPECT_EQ(QueryCountry().info.fsDateFmt, 0u);
    ASSERT_NO_FATAL_FAILURE(Use(LC_TIME, "de_DE.UTF-8"));
    EXPECT_EQ(QueryCountry().info.fsDateFmt, 1u);
}

TEST_F(CountryInfo, DecimalSeparatorFollowsTheNumericLocale) {
    ASSERT_NO_FATAL_FAILURE(Use(LC_NUMERIC, "de_DE.UTF-8"));
    Query q = QueryCountry();
    ASSERT_EQ(q.result, NO_ERROR);
    EXPECT_STREQ(q.info.szDecimal, ",");
    EXPECT_STREQ(q.info.szThousandsSeparator, ".");
    EXPECT_EQ(q.info.fsDateFmt, 0u) << "LC_TIME is still C";
}

TEST_F(CountryInfo, WritesNoMoreThanTheGivenSize) {
    // Twelve bytes reach through fsDateFmt, so it is filled in, while szCurrency right behind must
    // keep its 0xAB. The call still succeeds and reports the shortened length.
    Query q = QueryCountry(12);
    ASSERT_EQ(q.result, NO_ERROR);
    EXPECT_EQ(q.actual, 12u);
    EXPECT_EQ(q.info.fsDateFmt, 0u);
    EXPECT_EQ(static_cast<unsigned char>(q.info.szCurrency[0]), 0xABu) << "byte 12 is beyond the size";
}

TEST_F(CountryInfo, RefusesOtherCountriesAndMissingArguments) {
    COUNTRYINFO info;
    uint32_t actual = 0;
    // own is the code QueryCountry succeeds with, so each call has just one argument at fault: a
    // country, a code page or a null pointer.
    COUNTRYCODE own{0, 0};
    COUNTRYCODE germany{49, 0};
    COUNTRYCODE codepage{0, 850};
    EXPECT_EQ(DosQueryCtryInfo(sizeof info, &germany, &info, &actual), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQueryCtryInfo(sizeof info, &codepage, &info, &actual), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQueryCtryInfo(sizeof info, nullptr, &info, &actual), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQueryCtryInfo(sizeof info, &own, nullptr, &actual), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQueryCtryInfo(sizeof info, &own, &info, nullptr), ERROR_INVALID_PARAMETER);
}

} // namespace
