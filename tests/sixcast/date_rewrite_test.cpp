// Forecast dates in the order and with the separator of the country.
#include <string>

#include <gtest/gtest.h>

#include "date_rewrite.h"
#include "text.h"

namespace sixcast {
namespace {

struct DateCase {
    uint32_t format;
    const char *separator;
    const char *text;
    const char *expected;
};

const DateCase kDates[] = {
    {1, ".", "2009-03-05 09:00", "5.03.2009 09:00"},
    {2, "-", "2009-03-05 09:00", "2009-3-5 09:00"},
    {0, "/", "2009-03-05 09:00", "3/5/2009 09:00"},
    {3, ".", "2009-03-05 09:00", "3.5.2009 09:00"}, // the failed query's settings
    {1, ".", "2009-00-05 09:00", "5.00.2009 09:00"},
    {1, ".", "2009-12-31 21:00", "31.12.2009 21:00"},
    {1, ".", "2009-11-01", "1.11.2009"},
    {2, ".", "2009-03-05T09:00", "2009.3.5T09:00"}, // what follows the day is kept
    {1, ".", " 2013-07-09 03:00", "9.07.2013 03:00"},
    {0, "/", "2009-03-05 09:00 and a tail", "3/5/2009 09:00 and a tail"},
    // A sign is taken as a 32-bit unsigned conversion takes it: "-2009" is
    // 4294965287, a year after 2009, written signed again where the order
    // prints "%d".
    {0, "/", "-2009-03-05 09:00", "3/5/-2009 09:00"},
    {2, "-", "-2009-03-05 09:00", "-2009-3-5 09:00"},
    {1, ".", "-2009-03-05 09:00", "5.03.4294965287 09:00"},
    {1, ".", "-03-05 09:00", "-03-05 09:00"}, // no "-" after the "month" 05
    {1, ".", "2009-3-5 09:00 and a tail of 31", "5.03.2009 09:00 and a tail of 3"}, // cut to 31
    // Not dates: the text stays as read.
    {1, ".", "2008-03-05 09:00", "2008-03-05 09:00"},
    {1, ".", "2009-13-05 09:00", "2009-13-05 09:00"},
    {1, ".", "2009-03-00 09:00", "2009-03-00 09:00"},
    {1, ".", "2009-03-32 09:00", "2009-03-32 09:00"},
    {1, ".", "2009/03/05 09:00", "2009/03/05 09:00"},
    {1, ".", "2009-03 09:00", "2009-03 09:00"},
    {1, ".", "2009-03-", "2009-03-"},
    {1, ".", "2009--05", "2009--05"},
    {1, ".", "x2009-03-05", "x2009-03-05"},
    {1, ".", "tomorrow", "tomorrow"},
    {1, ".", "", ""},
};

TEST(RewriteForecastDate, FollowsTheCountrysOrder) {
    for (const DateCase &c : kDates) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.text);
        char text[kForecastDateSize];
        TextCopy(text, sizeof text, c.text);
        CountryDate settings{c.format, ""};
        TextCopy(settings.separator, sizeof settings.separator, c.separator);
        RewriteForecastDate(text, settings);
        EXPECT_STREQ(text, c.expected);
    }
}

} // namespace
} // namespace sixcast
