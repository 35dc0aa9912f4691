// Reading strftime date formats as date order and separator, including the
// odd ones real locales use.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "date_format.h"

namespace {

// Runs ParseDateFormat over a table of strftime formats, one test per row. A row holds the format,
// whether it must be accepted, and the order and separator expected then. GivesOrderAndSeparator
// compares those two only for accepted rows, so the zeros in refused rows are fillers.
struct FormatCase {
    const char *format;
    bool fits;
    uint32_t order;
    char separator;
};

void PrintTo(const FormatCase &c, std::ostream *out) { *out << '"' << c.format << '"'; }

class DateFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(DateFormat, GivesOrderAndSeparator) {
    const FormatCase &c = GetParam();
    // '?' is the separator of no row, so one left unset fails the comparison.
    os2::DateSettings settings{os2::kMonthDayYear, '?'};
    ASSERT_EQ(os2::ParseDateFormat(c.format, &settings), c.fits);
    if (c.fits) {
        EXPECT_EQ(settings.order, c.order);
        EXPECT_EQ(settings.separator, c.separator);
    }
}

// The separator is the first character between the day, month and year, not the text next to a
// weekday: "%A, %B %d, %Y" gives the space after the month, and "%d. %m. %y" gives the dot.
const FormatCase kFormats[] = {
    {"%m/%d/%y", true, 0, '/'},
    {"%d.%m.%Y", true, 1, '.'},
    {"%Y-%m-%d", true, 2, '-'},
    {"%D", true, 0, '/'},
    {"%F", true, 2, '-'},
    {"%-d/%-m/%y", true, 1, '/'},
    {"%e-%m-%Y", true, 1, '-'},
    {"%d. %m. %y", true, 1, '.'},
    {"%d.%m.%Y.", true, 1, '.'},
    {"%A %d %b %Y", true, 1, ' '},
    {"%b %d %Y", true, 0, ' '},
    {"%A, %B %d, %Y", true, 0, ' '},
    {"%Oy/%Om/%Od", true, 2, '/'},
    {"%OC%Oy %b %Od %A", true, 2, ' '},
    {"%a, %Y.eko %bren %da", true, 2, '.'},
    {"%_d%%%m%%%Y", true, 1, '%'},
    {"%Y.%d.%m", false, 0, 0},             // year, day, month
    {"%d%m%Y", false, 0, 0},               // no separator
    {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d", false, 0, 0}, // a multibyte separator
    {"%dx%mx%Y", false, 0, 0},             // a letter is no separator
    {"%x", false, 0, 0},
    {"%d.%m", false, 0, 0},
    {"%d.%m.%Y %H:%M", false, 0, 0},
    {"%d.%d.%Y", false, 0, 0},
    {"%d.%m.%Y.%y", false, 0, 0},
    {"%d.%m.%", false, 0, 0},
    {"", false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Formats, DateFormat, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase> &info) {
                             // Formats contain characters gtest does not accept in test names, so
                             // the row index serves; inserting a row renumbers those after it.
                             return "Row" + std::to_string(info.index);
                         });

TEST(DateFormatArguments, NullIsNoFormat) {
    os2::DateSettings settings{};
    EXPECT_FALSE(os2::ParseDateFormat(nullptr, &settings));
    EXPECT_FALSE(os2::ParseDateFormat("%F", nullptr));
}

} // namespace
