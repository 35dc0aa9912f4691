// infohost in the user's language: the sixcast plug-in asks the host for
// its words, and the host finds the catalog beside its executable.
#include <string>

#include <gtest/gtest.h>

#include "host_process.h"
#include "loopback_server.h"

namespace {

// language: LANGUAGE, LC_ALL, LC_MESSAGES and LANG, each as NAME=value.
HostRun RunSixcast(const std::vector<std::string> &language) {
    loopback::Server server{loopback::Script{
        loopback::Step::send(loopback::response(200, "OK", loopback::fixture("sixcast/forecast.xml")))}};
    std::vector<std::string> env = {"SIXCAST_HOST=127.0.0.1:" + std::to_string(server.port())};
    env.insert(env.end(), language.begin(), language.end());
    return RunInfohost({SIXCAST_PLUGIN, "rp5.id=7285"}, env);
}

TEST(InfohostLanguage, RussianWordsWithLanguageRu) {
    HostRun run = RunSixcast({"LANGUAGE=ru", "LC_ALL=C.UTF-8", "LC_MESSAGES=", "LANG="});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Pressure: 752 мм рт. ст.\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Falls: снег с дождём\n"), std::string::npos) << run.out;
}

TEST(InfohostLanguage, EnglishWordsWithoutALanguage) {
    HostRun run = RunSixcast({"LANGUAGE=", "LC_ALL=C.UTF-8", "LC_MESSAGES=", "LANG="});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Pressure: 752 mm Hg\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Falls: snow with a rain\n"), std::string::npos) << run.out;
}

} // namespace
