// infohost in the user's language: the sixcast plug-in asks the host for
// its words, and the host finds the catalog beside its executable.
#include <ostream>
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

// meteocast's weather now, whose Precipitation is an amount ("0.4 mm").
HostRun RunMeteocast(const std::vector<std::string> &language) {
    loopback::Server server{loopback::Script{
        loopback::Step::send(loopback::response(200, "OK", loopback::fixture("meteocast/forecast.json")))}};
    std::vector<std::string> env = {"METEOCAST_HOST=127.0.0.1:" + std::to_string(server.port())};
    env.insert(env.end(), language.begin(), language.end());
    return RunInfohost({"--once", METEOCAST_PLUGIN, "latitude=55.75", "longitude=37.62", "hours=0", "days=1"}, env);
}

struct LanguageCase {
    const char *language; // LANGUAGE
    const char *pressureLabel;
    const char *pressure; // "752 mm Hg" in the language
    const char *fallsLabel;
    const char *falls; // "snow with rain"
    const char *precipitationLabel; // an amount as well as a chance: no word for "chance" in it
};

// What a person reading that language sees of the fixture's first step:
// the host's labels and the module's words.
const LanguageCase kLanguageCases[] = {
    {"ru", "Давление", "752 мм рт. ст.", "Вид осадков", "снег с дождём", "Осадки"},
    {"de", "Luftdruck", "752 mmHg", "Niederschlagsart", "Schneeregen", "Niederschlag"},
    {"fr", "Pression", "752 mm Hg", "Type de précipitations", "pluie et neige mêlées", "Précipitations"},
    {"es", "Presión", "752 mmHg", "Tipo de precipitación", "aguanieve", "Precipitación"},
    {"pt_BR", "Pressão", "752 mmHg", "Tipo de precipitação", "chuva com neve", "Precipitação"},
    {"it", "Pressione", "752 mmHg", "Tipo di precipitazioni", "pioggia mista a neve", "Precipitazioni"},
    {"pl", "Ciśnienie", "752 mm Hg", "Rodzaj opadów", "deszcz ze śniegiem", "Opady"},
    {"uk", "Тиск", "752 мм рт. ст.", "Вид опадів", "сніг з дощем", "Опади"},
    {"zh_CN", "气压", "752 毫米汞柱", "降水类型", "雨夹雪", "降水"},
    {"ja", "気圧", "752 mmHg", "降水の種類", "みぞれ", "降水"},
};

void PrintTo(const LanguageCase &c, std::ostream *out) { *out << c.language; }

class InfohostInLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(InfohostInLanguage, ShowsTheLanguagesWords) {
    const LanguageCase &c = GetParam();
    HostRun run =
        RunSixcast({std::string("LANGUAGE=") + c.language, "LC_ALL=C.UTF-8", "LC_MESSAGES=", "LANG="});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(HasLine(run.out, c.pressureLabel, c.pressure)) << run.out; // the label shown translated
    EXPECT_TRUE(HasLine(run.out, c.fallsLabel, c.falls)) << run.out;

    HostRun meteo =
        RunMeteocast({std::string("LANGUAGE=") + c.language, "LC_ALL=C.UTF-8", "LC_MESSAGES=", "LANG="});
    EXPECT_EQ(meteo.exitCode, 0) << meteo.err;
    EXPECT_TRUE(HasLine(meteo.out, c.precipitationLabel, "0\\.4 [^\\n]+")) << meteo.out;
}

INSTANTIATE_TEST_SUITE_P(Languages, InfohostInLanguage, testing::ValuesIn(kLanguageCases),
                         [](const testing::TestParamInfo<LanguageCase> &info) { return info.param.language; });
// The host's own messages under LANGUAGE=ru: each mistake's line in
// Russian, the names in it as they stand.
TEST(InfohostLanguage, MessagesInRussian) {
    const std::vector<std::string> russian = {"LANGUAGE=ru", "LC_ALL=C.UTF-8", "XDG_CONFIG_HOME=/nonexistent"};
    const std::pair<std::vector<std::string>, const char *> cases[] = {
        {{"--bogus"}, "infohost: неизвестный параметр --bogus (см. infohost --help)\n"},
        {{"--fromat", "json"}, "infohost: неизвестный параметр --fromat; может быть, имелось в виду --format? (см. "
                               "infohost --help)\n"},
        {{"--interval"}, "infohost: параметру --interval нужно значение (см. infohost --help)\n"},
        {{"example", "wayabr"}, "infohost: для 'wayabr' примера нет; может быть, имелось в виду waybar? (известны: "
                                "waybar, i3bar, i3blocks, polybar, conky) (см. infohost --help)\n"},
        {{"--once", "meteocast", "place=Berlin", "days=9"},
         "infohost: командная строка: [meteocast] days = '9': meteocast не принимает это значение (число дней прогноза "
         "от 1 до 7)\n"},
    };
    for (const auto &[args, err] : cases) {
        HostRun run = RunInfohost(args, russian);
        EXPECT_EQ(run.err, err) << args.front();
    }
    HostRun help = RunInfohost({"--help"}, russian);
    EXPECT_EQ(help.out.rfind("Вызов: infohost", 0), 0u) << help.out.substr(0, 80);
}

// The user's usual settings, none asking for a language.
const std::vector<std::vector<std::string>> kEnglishEnvironments = {
    {"LANGUAGE=", "LC_ALL=C.UTF-8", "LC_MESSAGES=", "LANG="},
    {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"},
    {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=C"},
    {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=POSIX"},
    {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8"}, // installed or not
    {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG="},
};

std::string Joined(const std::vector<std::string> &environment) {
    std::string text;
    for (const std::string &entry : environment)
        text += entry + " ";
    return text;
}

TEST(InfohostLanguage, EnglishWordsWithoutALanguage) {
    for (const std::vector<std::string> &environment : kEnglishEnvironments) {
        HostRun run = RunSixcast(environment);
        EXPECT_EQ(run.exitCode, 0) << Joined(environment) << run.err;
        EXPECT_TRUE(HasLine(run.out, "Pressure", "752 mm Hg")) << Joined(environment) << run.out;
        EXPECT_TRUE(HasLine(run.out, "Falls", "snow with rain")) << Joined(environment) << run.out;
    }
}

// make demo's run: "north" where the module's own word is "nord", and the
// Russian rates unchanged.
TEST(InfohostLanguage, DemoInEnglishAndInRussian) {
    HostRun english = RunInfohost({"--demo", "--once"}, kEnglishEnvironments[1]);
    ASSERT_EQ(english.exitCode, 0) << english.err;
    EXPECT_TRUE(HasLine(english.out, "Wind", "north, 5 m/sec")) << english.out;
    EXPECT_EQ(english.out.find("nord"), std::string::npos) << english.out;

    HostRun russian =
        RunInfohost({"--demo", "--once", "--instance", "rates"}, {"LANGUAGE=ru", "LC_ALL=", "LANG=C.UTF-8"});
    ASSERT_EQ(russian.exitCode, 0) << russian.err;
    EXPECT_TRUE(HasLine(russian.out, "Доллар США", "USD 78,7384 руб")) << russian.out;
}

} // namespace
