// Which override values may stand for a service's host.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "service_host.h"

namespace {

// Pins the rule for an override: a name or address, with or without a port, of at most
// kMaxServiceHost characters. Characters that would bring a path, query, fragment, user part or
// blank into a URL are refused, as are empty and null. ServiceHost falls back to its default when
// the variable is unset or breaks this rule.
TEST(ServiceHost, AcceptsOnlyAHostAndPort) {
    for (const std::string &host : {std::string("127.0.0.1:8080"), std::string("[::1]:80"),
                                    std::string("tgftp.nws.noaa.gov"), std::string(kMaxServiceHost, 'a')})
        EXPECT_TRUE(IsServiceHost(host.c_str())) << host;
    for (const std::string &host :
         {std::string(""), std::string("a/b"), std::string("a?b"), std::string("a@b"), std::string("a b"),
          std::string("a#"), std::string("http://x"), std::string(kMaxServiceHost + 1, 'a')})
        EXPECT_FALSE(IsServiceHost(host.c_str())) << host;
    EXPECT_FALSE(IsServiceHost(nullptr));
}

TEST(ServiceHost, TheVariableOnlyWhenUsable) {
    const char *variable = "SERVICE_HOST_TEST";
    unsetenv(variable);
    EXPECT_STREQ(ServiceHost(variable, "service.example"), "service.example");
    setenv(variable, "127.0.0.1:9", 1);
    EXPECT_STREQ(ServiceHost(variable, "service.example"), "127.0.0.1:9");
    setenv(variable, "evil.example/x?", 1);
    EXPECT_STREQ(ServiceHost(variable, "service.example"), "service.example");
    unsetenv(variable);
}

} // namespace
