// infohost in the user's language: the sixcast plug-in asks the host for
// its words, and the host finds the catalog beside its executable.
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "host_process.h"
#include "loopback_server.h"

namespace {

// A labelled line, whatever the padding between label and value.
bool HasLine(const std::string &out, const std::string &label, const std::string &value) {
    return std::regex_search(out, std::regex(label + ": +" + value + "\n"));
}

// language: LANGUAGE, LC_ALL, LC_MESSAGES and LANG, each as NAME=value.
HostRun RunSixcast(const std::vector<std::string> &language) {
    loopback::Server server{loopback::Script{
        loopback::Step::send(loopback::response(200, "OK", loopback::fixture("sixcast/forecast.xml")))}};
    std::vector<std::string> env = {"SIXCAST_HOST=127.0.0.1:" + std::to_string(server.port())};
    env.insert(env.end(), language.begin(), language.end());
    return RunInfohost({"--once", SIXCAST_PLUGIN, "rp5.id=7285"}, env);
}

TEST(InfohostLanguage, RussianWordsWithLanguageRu) {
    HostRun run = RunSixcast({"LANGUAGE=ru", "LC_ALL=C.UTF-8", "LC_MESSAGES=", "LANG="});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(HasLine(run.out, "Давление", "752 мм рт. ст.")) << run.out; // the label shown translated
    EXPECT_TRUE(HasLine(run.out, "Осадки", "снег с дождём")) << run.out;
}

TEST(InfohostLanguage, EnglishWordsWithoutALanguage) {
    HostRun run = RunSixcast({"LANGUAGE=", "LC_ALL=C.UTF-8", "LC_MESSAGES=", "LANG="});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(HasLine(run.out, "Pressure", "752 mm Hg")) << run.out;
    EXPECT_TRUE(HasLine(run.out, "Falls", "snow with a rain")) << run.out;
}

} // namespace
