// The cross rates against figures worked by hand (long division of the
// bank's decimal texts), and the reading of those texts.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "exact_rate.h"

namespace {

using ecbrates::CrossRate;
using ecbrates::Decimal;

// Table tests for exact decimal arithmetic: ReadDecimal turns a text into a whole mantissa and a
// scale, ComputeCrossRate divides two such values, and FormatRate prints the quotient with four
// decimals. A value is its mantissa over ten to the scale, so 1.0412 is {10412, 4}. Both tables
// also hold inputs that must be refused, and for those the test stops before comparing results.
struct DecimalCase {
    const char *name;
    const char *text;
    bool read;
    Decimal expected;
};

void PrintTo(const DecimalCase &c, std::ostream *out) { *out << c.name; }

class RateText : public testing::TestWithParam<DecimalCase> {};

TEST_P(RateText, Reads) {
    const DecimalCase &c = GetParam();
    // The 77s are markers: a refused text must leave the caller's mantissa as it was.
    Decimal value{77, 77};
    ASSERT_EQ(ecbrates::ReadDecimal(c.text, &value), c.read);
    if (!c.read) {
        EXPECT_EQ(value.mantissa, 77u) << "untouched";
        return;
    }
    EXPECT_EQ(value.mantissa, c.expected.mantissa);
    EXPECT_EQ(value.scale, c.expected.scale);
}

// The limits come in pairs: twelve significant digits are read and thirteen refused, a scale of 12
// is read and 13 refused. Leading zeros do not count as digits, so "007.50" gives 750 with scale
// 2, while trailing zeros stay and raise the scale. Zero is refused, so no rate that was read can
// be a zero divisor.
INSTANTIATE_TEST_SUITE_P(
    Decimals, RateText,
    testing::Values(DecimalCase{"Plain", "1.0412", true, {10412, 4}},
                    DecimalCase{"TrailingZeroKept", "0.83120", true, {83120, 5}},
                    DecimalCase{"Whole", "24", true, {24, 0}},
                    DecimalCase{"LeadingZeros", "007.50", true, {750, 2}},
                    DecimalCase{"TwelveDigits", "123456.789012", true, {123456789012, 6}},
                    DecimalCase{"SmallestScale", "0.000000000001", true, {1, 12}},
                    DecimalCase{"ThirteenDigits", "1234567.890123", false, {}},
                    DecimalCase{"ScaleBeyondTwelve", "0.0000000000001", false, {}},
                    DecimalCase{"Empty", "", false, {}},
                    DecimalCase{"PointAlone", ".", false, {}},
                    DecimalCase{"Zero", "0.000", false, {}},
                    DecimalCase{"Negative", "-1.2", false, {}},
                    DecimalCase{"TwoPoints", "1.2.3", false, {}},
                    DecimalCase{"Exponent", "1e3", false, {}},
                    DecimalCase{"Comma", "1,0412", false, {}},
                    DecimalCase{"Blank", " 1.5", false, {}}),
    [](const testing::TestParamInfo<DecimalCase> &info) { return std::string(info.param.name); });

struct CrossCase {
    const char *name;
    Decimal base;     // units of the base one euro buys
    Decimal currency; // units of the currency one euro buys
    bool computed;
    // How many units of the currency the price is for. The rows raise it by tens until the rounded
    // price reaches 0.1: one yen is 1 / 161.53 = 0.0062 and ten are 0.0619, so the price is given
    // for 100. Rounding comes first: 1 / 10.001 rounds to 0.1000 and stays at 1, but 1 / 10.006
    // rounds to 0.0999 and moves to 10.
    uint32_t nominal;
    const char *shown;
};

void PrintTo(const CrossCase &c, std::ostream *out) { *out << c.name; }

class CrossRates : public testing::TestWithParam<CrossCase> {};

TEST_P(CrossRates, MatchTheHandWorkedTable) {
    const CrossCase &c = GetParam();
    CrossRate rate{};
    ASSERT_EQ(ecbrates::ComputeCrossRate(c.base, c.currency, &rate), c.computed);
    if (!c.computed)
        return;
    EXPECT_EQ(rate.nominal, c.nominal);
    // The longest text in the table, "999999999999.0000", takes 17 characters and the closing
    // null.
    char text[32];
    ecbrates::FormatRate(rate.tenThousands, text, sizeof text);
    EXPECT_STREQ(text, c.shown);
}

// 1.0412 / 0.8312: 0.8312 × 1.2526 = 1.04116112, the rest 0.00003888 is
// 0.0000468 of it, so 1.25264... 1 / 1.0412: 1.0412 × 0.9604 = 0.99996848,
// 0.0000303 more, 0.96043. 100 / 161.53: 161.53 × 0.619 = 99.98707, the
// rest gives 0.61908. 1.2345 / 2 is 0.61725 exactly, half up 0.6173 (the
// nearest double to 1.2345 lies below it and would print 0.6172).
INSTANTIATE_TEST_SUITE_P(
    Table, CrossRates,
    testing::Values(CrossCase{"EuroInDollars", {10412, 4}, {1, 0}, true, 1, "1.0412"},
                    CrossCase{"PoundInDollars", {10412, 4}, {83120, 5}, true, 1, "1.2526"},
                    CrossCase{"DollarInEuros", {1, 0}, {10412, 4}, true, 1, "0.9604"},
                    CrossCase{"YenInEurosByTheHundred", {1, 0}, {16153, 2}, true, 100, "0.6191"},
                    CrossCase{"RupiahByTheTenThousand", {1, 0}, {1687544, 2}, true, 10000, "0.5926"},
                    CrossCase{"HalfRoundsUp", {12345, 4}, {2, 0}, true, 1, "0.6173"},
                    CrossCase{"ExactTenth", {1, 0}, {10, 0}, true, 1, "0.1000"},
                    CrossCase{"RoundsToATenth", {1, 0}, {10001, 3}, true, 1, "0.1000"},
                    CrossCase{"JustBelowATenth", {1, 0}, {10006, 3}, true, 10, "0.9994"},
                    CrossCase{"BaseItself", {83120, 5}, {8312, 4}, true, 1, "1.0000"},
                    CrossCase{"LargePrice", {999999999999, 0}, {1, 0}, true, 1, "999999999999.0000"},
                    CrossCase{"TooLarge", {999999999999, 0}, {1, 12}, false, 0, ""},
                    CrossCase{"NothingEvenForTenThousand", {1, 0}, {999999999999, 0}, false, 0, ""}),
    [](const testing::TestParamInfo<CrossCase> &info) { return std::string(info.param.name); });

} // namespace
