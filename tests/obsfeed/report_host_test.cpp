// Which OBSFEED_HOST values may stand for the report host.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "report_host.h"

namespace {

TEST(ObsfeedReportHost, AcceptsOnlyAHostAndPort) {
    for (const std::string &host : {std::string("127.0.0.1:8080"), std::string("[::1]:80"),
                                    std::string("tgftp.nws.noaa.gov"), std::string(255, 'a')})
        EXPECT_TRUE(obsfeed::IsReportHost(host.c_str())) << host;
    for (const std::string &host : {std::string(""), std::string("a/b"), std::string("a?b"), std::string("a@b"),
                                    std::string("a b"), std::string("a#"), std::string(256, 'a')})
        EXPECT_FALSE(obsfeed::IsReportHost(host.c_str())) << host;
    EXPECT_FALSE(obsfeed::IsReportHost(nullptr));
}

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
