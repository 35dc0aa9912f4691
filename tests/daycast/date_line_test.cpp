// The order of a day's date by the country's format.
#include <string>

#include <gtest/gtest.h>

#include "date_line.h"
#include "daycast_state.h"
#include "text.h"

namespace daycast {
namespace {

struct DateCase {
    uint32_t format;
    const char *separator;
    const char *day;
    const char *month;
    const char *year;
    const char *expected;
};

const DateCase kDates[] = {
    {1, ".", "5", "6", "2026", "5.06.2026, "},
    {2, "-", "5", "6", "2026", "2026-06-5, "}, // the day, last, stays one character
    {0, "/", "5", "6", "2026", "6/05/2026, "}, // the day, in the middle, gets its "0"
    {3, ".", "5", "6", "2026", "6.05.2026, "}, // the failed query's settings
    {1, ".", "5", "12", "2026", "5.12.2026, "},
    {1, ".", "5", "", "2026", "5..2026, "},
    {0, "/", "", "", "", "//, "},
    {1, ".", "1234567", "1234567", "1234567", "1234567.1234567.1234567, "}, // 25, the longest
};

TEST(WriteDateOrder, FollowsTheCountrysFormat) {
    for (const DateCase &c : kDates) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.day + " " + c.month + " " + c.year);
        char line[kDateTextSize];
        CountryDate country{c.format, ""};
        TextCopy(country.separator, sizeof country.separator, c.separator);
        uint32_t n = WriteDateOrder(line, c.day, c.month, c.year, country);
        EXPECT_STREQ(line, c.expected);
        EXPECT_EQ(n, std::string(c.expected).size());
    }
}

} // namespace
} // namespace daycast
