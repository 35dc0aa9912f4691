// The country date settings follow the process's time locale.
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "country_date.h"
#include "test_locale.h"

namespace {

struct LocaleCase {
    const char *locale;
    uint32_t format;
    const char *separator;
};

// ce_RU writes year, day, month: an order that fits none of the three.
const LocaleCase kLocales[] = {
    {"en_US.UTF-8", 0, "/"},
    {"de_DE.UTF-8", 1, "."},
    {"sv_SE.UTF-8", 2, "-"},
    {"ce_RU.UTF-8", 3, "."},
};

TEST(QueryCountryDate, FollowsTheTimeLocale) {
    for (const LocaleCase &c : kLocales) {
        SCOPED_TRACE(c.locale);
        std::string why;
        ASSERT_TRUE(UseTimeLocale(c.locale, &why)) << why;
        CountryDate settings = QueryCountryDate();
        EXPECT_EQ(settings.format, c.format);
        EXPECT_STREQ(settings.separator, c.separator);
    }
    std::setlocale(LC_TIME, "C");
}

} // namespace
