// OBSFEED_HOST stands for the report host only when it is a usable host.
#include <cstdlib>

#include <gtest/gtest.h>

#include "report_host.h"

namespace {

TEST(ObsfeedReportHost, OverrideOrTheServicesHost) {
    unsetenv("OBSFEED_HOST");
    EXPECT_STREQ(obsfeed::ReportHost(), "tgftp.nws.noaa.gov");
    setenv("OBSFEED_HOST", "127.0.0.1:9", 1);
    EXPECT_STREQ(obsfeed::ReportHost(), "127.0.0.1:9");
    setenv("OBSFEED_HOST", "evil.example/x?", 1);
    EXPECT_STREQ(obsfeed::ReportHost(), "tgftp.nws.noaa.gov");
    unsetenv("OBSFEED_HOST");
}

} // namespace
