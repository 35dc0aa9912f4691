// The plug-ins through build/bin/infohost with the demo server as the HTTP
// proxy: the modules keep the services' own addresses and get the bundled
// sample documents.
#include <cstdlib>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "demo_server.h"
#include "host_process.h"

namespace {

struct ModuleCase {
    const char *name;
    const char *plugin;
    const char *setting;
    const char *label; // a line the sample document gives
    const char *value;
};

void PrintTo(const ModuleCase &c, std::ostream *out) { *out << c.name; }

const ModuleCase kModuleCases[] = {
    {"Sixcast", SIXCAST_PLUGIN, "rp5.id=7285", "Pressure", "748 mm Hg"},
    {"Obsfeed", OBSFEED_PLUGIN, "ICAO=uuee", "Temperature", "-5C"},
};

class ProxiedModules : public testing::TestWithParam<ModuleCase> {};

// Each reads the sample document at its service's own address.
TEST_P(ProxiedModules, ReadTheSample) {
    DemoServer server;
    std::string error;
    ASSERT_TRUE(server.start(DEMO_DOCUMENTS, &error)) << error;
    // Only the proxy may answer: no mirror, and nothing bypasses it.
    for (const char *name : {"SIXCAST_HOST", "OBSFEED_HOST", "no_proxy", "NO_PROXY"})
        unsetenv(name);

    HostRun run = RunInfohost({"--once", GetParam().plugin, GetParam().setting},
                              {"http_proxy=" + server.proxyUrl(), "LANGUAGE=", "LC_ALL=C.UTF-8"});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::regex line(std::string(GetParam().label) + ": +" + GetParam().value + "\n"); // any padding
    EXPECT_TRUE(std::regex_search(run.out, line)) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Modules, ProxiedModules, testing::ValuesIn(kModuleCases),
                         [](const testing::TestParamInfo<ModuleCase> &info) { return info.param.name; });

} // namespace
