// Each instance's own status in every format, through infohost: one good
// instance beside one whose server answers 404; templates and their
// escapes per format; steps and icons; the host's words in Russian; text
// cut inside a character and hidden controls in every output.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "host_test_util.h"
#include "loopback_server.h"

namespace {

using namespace hosttest;
using nlohmann::json;

// Set in the [display] section by GoodAndBroken::run and looked for again in the i3bar, i3blocks
// and polybar output. The tests here run infohost as a process with a config file or a module on
// the command line, point the modules at a loopback server through environment variables, and then
// take each format's output apart.
const char kErrorColor[] = "#aa0000";

// environment with each NAME=value of over in place of its own.
std::vector<std::string> Overridden(std::vector<std::string> environment, const std::vector<std::string> &over) {
    for (const std::string &entry : over) {
        // The name keeps its '=', so "LANG=ru" replaces "LANG=en" but leaves "LANGUAGE=en" alone.
        // Each entry of over must contain a '=': without one, npos + 1 wraps to 0, the name is
        // empty and every variable is removed.
        std::string name = entry.substr(0, entry.find('=') + 1);
        // Dropping the old entries before adding the new one leaves a single value for the name,
        // so it does not matter which of two a program would read.
        std::erase_if(environment, [&](const std::string &e) { return e.rfind(name, 0) == 0; });
        environment.push_back(entry);
    }
    return environment;
}

// A plain Scratch under another name, for tests that bring their own configuration or server.
class Bars : public Scratch {};

// Serves one answer, which is enough for a single --once run.
loopback::Script NotFound() { return {loopback::Step::send(loopback::response(404, "Not Found", "gone"))}; }

class GoodAndBroken : public Scratch {
  protected:
    // [good] is the fake module, [broken] sixcast against a server that
    // answers 404.
    HostRun run(const std::vector<std::string> &args, const std::vector<std::string> &over = {}) {
        // Lives until RunInfohost has returned, so the port stays open for the whole run; each
        // call of run gets a server of its own.
        loopback::Server server{{NotFound()}};
        fs::path file = config(std::string("[display]\ncolor-error = ") + kErrorColor +
                               "\n\n[good]\nmodule = " FAKE_FEED "\ntest.value = fine\n\n"
                               "[broken]\nmodule = sixcast\nrp5.id = 27612\n");
        // The options common to these runs come first, then those of the test, such as the format.
        std::vector<std::string> all = {"--once", "--config", file.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<std::string> environment = Overridden(env(), over);
        // Added after the overrides, because the port is known only once the server is up.
        environment.push_back("SIXCAST_HOST=127.0.0.1:" + std::to_string(server.port()));
        return RunInfohost(all, environment);
    }
};

// The instance's name, then its error: the form the one-line formats use for a failed instance,
// while waybar and polybar show a good one by its value alone.
const char kBrokenText[] = "broken: HTTP/1.1 404 Not Found";

// One output format: the exit code expected of infohost and the checks for what it printed. A
// failed instance gives 1, except for i3blocks, which takes 33 as the sign of an urgent block.
struct StatusCase {
    const char *name;
    const char *format;
    int exitCode;
    std::function<void(const std::string &out)> check;
};

void PrintTo(const StatusCase &c, std::ostream *out) { *out << c.name; }

// Combines the two-instance run with the format as parameter, so each format is judged on the same
// pair.
class EveryFormat : public GoodAndBroken, public testing::WithParamInterface<StatusCase> {};

TEST_P(EveryFormat, ShowsEachInstancesStatusAndNamesTheFailedOne) {
    HostRun result = run({"--format", GetParam().format});
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    GetParam().check(result.out);
}

// The checks lean on the order of the configuration file: good comes first and broken second in
// each format.
const StatusCase kStatusCases[] = {
    {"Text", "text", 1,
     [](const std::string &out) {
         EXPECT_NE(out.find("good (fake_feed)\n  Value:"), std::string::npos) << out;
         EXPECT_NE(out.find("broken (sixcast)\n  error: HTTP/1.1 404 Not Found\n"), std::string::npos) << out;
     }},
    {"Json", "json", 1,
     [](const std::string &out) {
         std::vector<json> lines = JsonLines(out);
         ASSERT_EQ(lines.size(), 2u) << out;
         EXPECT_EQ(lines[0]["status"], "ok");
         EXPECT_TRUE(lines[0]["error"].is_null());
         EXPECT_EQ(lines[1]["instance"], "broken");
         EXPECT_EQ(lines[1]["status"], "error");
         EXPECT_EQ(lines[1]["error"], "HTTP/1.1 404 Not Found");
     }},
    {"Waybar", "waybar", 1,
     [](const std::string &out) {
         std::vector<json> lines = JsonLines(out);
         ASSERT_EQ(lines.size(), 1u) << out;
         // The first class is the state of the whole bar, the second names the instance, so that a
         // style sheet can mark either.
         EXPECT_EQ(lines[0]["class"], json::array({"error", "broken-error"}));
         EXPECT_EQ(lines[0]["alt"], "error");
         std::string text = lines[0]["text"];
         EXPECT_EQ(text.rfind("fine ", 0), 0u) << "a good instance is not named: " << text;
         EXPECT_NE(text.find(std::string(" | ") + kBrokenText), std::string::npos) << text;
         std::string tooltip = lines[0]["tooltip"];
         // An empty line parts the instances in the tooltip.
         EXPECT_NE(tooltip.find("\n\nbroken: HTTP/1.1 404 Not Found"), std::string::npos) << tooltip;
     }},
    {"I3bar", "i3bar", 1,
     [](const std::string &out) {
         std::vector<std::string> lines = Lines(out);
         // The protocol is a header line, the opening bracket of an endless array, then one array
         // of blocks per refresh. With --once there is one refresh and the bracket stays open.
         ASSERT_EQ(lines.size(), 3u) << out;
         EXPECT_EQ(json::parse(lines[0]), json({{"version", 1}, {"click_events", true}}));
         EXPECT_EQ(lines[1], "[");
         json blocks = json::parse(lines[2]);
         ASSERT_EQ(blocks.size(), 2u);
         // Blocks come one per instance, so the colour and the urgent mark can sit on the failed
         // one alone.
         const json &good = blocks[0], &broken = blocks[1];
         EXPECT_FALSE(good.contains("color")) << "ok keeps the bar's colour without color-ok";
         EXPECT_FALSE(good.contains("urgent"));
         EXPECT_EQ(broken["instance"], "broken");
         EXPECT_EQ(broken["full_text"], kBrokenText);
         EXPECT_EQ(broken["color"], kErrorColor);
         EXPECT_EQ(broken["urgent"], true);
         for (const json &block : blocks) {
             EXPECT_EQ(block["separator"], true);
             EXPECT_EQ(block["markup"], "none");
             EXPECT_EQ(block["name"], "infohost");
         }
     }},
    {"I3blocks", "i3blocks", 33,
     [](const std::string &out) {
         std::vector<std::string> lines = Lines(out);
         // i3blocks tells the lines apart by position: full text, short text, colour. The colour
         // must therefore be third, and the texts may not break into further lines.
         ASSERT_EQ(lines.size(), 3u) << out;
         EXPECT_NE(lines[0].find(std::string("good: fine ")), std::string::npos) << lines[0];
         EXPECT_NE(lines[1].find(kBrokenText), std::string::npos) << lines[1];
         EXPECT_EQ(lines[2], kErrorColor);
     }},
    {"Polybar", "polybar", 1,
     [](const std::string &out) {
         std::vector<std::string> lines = Lines(out);
         ASSERT_EQ(lines.size(), 1u) << out;
         // The separator stands before the colour tag, so it keeps the bar's own colour; %{F-}
         // then ends the colouring.
         std::string tail = std::string(" | %{F") + kErrorColor + "}" + kBrokenText + "%{F-}";
         ASSERT_GE(lines[0].size(), tail.size());
         EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail);
         // The tail begins with the three characters of " | ", so its colour tag sits 3 further
         // on. If the first tag of the whole line is that one, nothing before it was coloured.
         EXPECT_EQ(lines[0].find("%{F"), lines[0].size() - tail.size() + 3) << "the good part is not coloured";
     }},
};

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, testing::ValuesIn(kStatusCases),
                         [](const testing::TestParamInfo<StatusCase> &info) { return info.param.name; });

// With no failure the class list is the bare state, without an entry for the instance, and
// i3blocks gets its two text lines and no third.
TEST_F(GoodAndBroken, AllOkIsOneClassAndNoColourLine) {
    HostRun result = RunInfohost({"--once", "--format", "waybar", FAKE_FEED, "test.value=fine"}, env());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<json> lines = JsonLines(result.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["class"], json::array({"ok"}));
    result = RunInfohost({"--once", "--format", "i3blocks", FAKE_FEED, "test.value=fine"}, env());
    EXPECT_EQ(Lines(result.out).size(), 2u) << result.out;
}

// The colour is passed on as written, capitals included. It colours a good instance, which
// otherwise carries no colour at all.
TEST_F(Bars, ColorOkColoursAHealthyInstance) {
    fs::path file = config("[display]\ncolor-ok = #00AA00\n\n[good]\nmodule = " FAKE_FEED "\ntest.value = fine\n");
    HostRun i3bar = RunInfohost({"--once", "--format", "i3bar", "--config", file.string()}, env());
    std::vector<std::string> lines = Lines(i3bar.out);
    ASSERT_EQ(lines.size(), 3u) << i3bar.out << i3bar.err;
    EXPECT_EQ(json::parse(lines[2])[0]["color"], "#00AA00");
    HostRun polybar = RunInfohost({"--once", "--format", "polybar", "--config", file.string()}, env());
    EXPECT_EQ(polybar.out.rfind("%{F#00AA00}fine ", 0), 0u) << polybar.out;
}

TEST_F(GoodAndBroken, ARefusedConnectionReadsInRussian) {
    std::vector<std::string> russian = {"LANGUAGE=ru", "LC_ALL=C.UTF-8"};
    std::vector<std::string> environment = Overridden(env(), russian);
    // Nothing listens on this port, so the connection is refused at once. That is why the test
    // does not use run, which starts a server.
    std::string port = std::to_string(loopback::unusedPort());
    environment.push_back("SIXCAST_HOST=127.0.0.1:" + port);
    HostRun text = RunInfohost({"--once", "sixcast", "rp5.id=27612"}, environment);
    // The labels are padded to one width: "ошибка:" has 7 characters and 5 blanks, "примечание:"
    // has 11 and 1, so both texts start after 12.
    EXPECT_NE(text.out.find("  ошибка:     В соединении отказано: 127.0.0.1:" + port + "\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  примечание: SIXCAST_HOST=127.0.0.1:" + port + " направляет sixcast"), std::string::npos)
        << text.out;
    HostRun bar = RunInfohost({"--once", "--format", "polybar", "sixcast", "rp5.id=27612"}, environment);
    // Given on the command line, the instance has no section name, so the module's name stands
    // before the error.
    EXPECT_NE(bar.out.find("sixcast: В соединении отказано"), std::string::npos) << bar.out;
}

// A template's own text is the user's; only the values are escaped.
struct EscapeCase {
    const char *name;
    const char *format;
    const char *expected; // the short text of the instance
    // Each format keeps the short text elsewhere: waybar in "text", i3bar in the first block of
    // its third line, i3blocks in its second line, polybar in its whole line.
    std::function<std::string(const std::string &out)> shortText;
};

void PrintTo(const EscapeCase &c, std::ostream *out) { *out << c.name; }

class TemplateEscapes : public Scratch, public testing::WithParamInterface<EscapeCase> {};

// Mixes what could be mistaken for syntax: polybar colour tags, doubled braces that stand for
// single ones, markup and a lone percent sign. {Value} comes twice, so both places must be
// escaped.
const char kStyledTemplate[] = "%{F#ff5555}{Value}%{F-} {{x}} <b>{Value}</b> 100%";

TEST_P(TemplateEscapes, PassTheTemplateAndEscapeTheValues) {
    // The value holds a markup tag, an ampersand and a polybar action tag, so each format meets
    // something it might have to escape.
    HostRun result = RunInfohost({"--once", "--format", GetParam().format, "--template", kStyledTemplate, FAKE_FEED,
                                  "test.value=<i>&%{A1:x:}"},
                                 env());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(GetParam().shortText(result.out), GetParam().expected) << result.out;
}

// Waybar's text is markup, so <i>& becomes &lt;i&gt;&amp; while %{A1:x:} stays. Polybar's syntax
// is the other way round: <i>& stays, and a blank between % and { stops the value from opening a
// tag. The other two show the value unchanged. In all four the template's own <b> and %{F#ff5555}
// come through, and {{x}} becomes {x}.
const EscapeCase kEscapeCases[] = {
    {"Waybar", "waybar", "%{F#ff5555}&lt;i&gt;&amp;%{A1:x:}%{F-} {x} <b>&lt;i&gt;&amp;%{A1:x:}</b> 100%",
     [](const std::string &out) { return json::parse(Lines(out).at(0))["text"].get<std::string>(); }},
    {"I3bar", "i3bar", "%{F#ff5555}<i>&%{A1:x:}%{F-} {x} <b><i>&%{A1:x:}</b> 100%",
     [](const std::string &out) { return json::parse(Lines(out).at(2))[0]["short_text"].get<std::string>(); }},
    {"I3blocks", "i3blocks", "%{F#ff5555}<i>&%{A1:x:}%{F-} {x} <b><i>&%{A1:x:}</b> 100%",
     [](const std::string &out) { return Lines(out).at(1); }},
    {"Polybar", "polybar", "%{F#ff5555}<i>&% {A1:x:}%{F-} {x} <b><i>&% {A1:x:}</b> 100%",
     [](const std::string &out) { return Lines(out).at(0); }},
};

INSTANTIATE_TEST_SUITE_P(Formats, TemplateEscapes, testing::ValuesIn(kEscapeCases),
                         [](const testing::TestParamInfo<EscapeCase> &info) { return info.param.name; });

TEST_F(GoodAndBroken, AnInstancesOwnTemplateAndTheCommandLines) {
    // [b] has no template, so its part shows the default form next to the one that [a] chose.
    fs::path file = config("[a]\nmodule = " FAKE_FEED "\ntest.value = one\ntemplate = A {Value}\n\n"
                           "[b]\nmodule = " FAKE_FEED "\ntest.value = two\n");
    HostRun own = RunInfohost({"--once", "--format", "polybar", "--config", file.string()}, env());
    EXPECT_EQ(own.err, "") << "template is the host's key, not the module's";
    ASSERT_EQ(Lines(own.out).size(), 1u) << own.out;
    EXPECT_EQ(Lines(own.out)[0].rfind("A one | two ", 0), 0u) << own.out;
    HostRun given = RunInfohost({"--once", "--format", "polybar", "--template", "<{Value}>", "--config", file.string()},
                                env());
    // The template of the command line replaces the one in [a] and also serves [b]. A template
    // fixes the whole text, so here the output can be compared in full.
    EXPECT_EQ(given.out, "<one> | <two>\n");
}

// sixcast's forged document has two steps: -6°C with snow and rain, then
// -4°C with snow.
TEST_F(Bars, StepsAndIconsOfAForecast) {
    loopback::Server server{{loopback::Step::send(loopback::response(200, "OK", loopback::fixture("host/forged.xml")))}};
    std::vector<std::string> environment = env();
    environment.push_back("SIXCAST_HOST=127.0.0.1:" + std::to_string(server.port()));
    // A name without @ means the first step, @2 the second. The document has no third step, so
    // {Temperature@3} leaves nothing between its slashes and is no error: -4C, -6C, empty, then
    // the snow of step two.
    HostRun result = RunInfohost({"--once", "--format", "polybar", "--template",
                                  "{Temperature@2}/{Temperature}/{Temperature@3}/{Falls@2} {icon@2}", "sixcast",
                                  "rp5.id=27612"},
                                 environment);
    EXPECT_EQ(result.out, "-4C/-6C//snow \U0001F328\n") << result.err;
}

// Names in a template may contain blanks. Both the sky and the weather could supply an icon here,
// and the snow has to win over the clouds.
TEST_F(Bars, TheIconOfAnOvercastLightSnowReport) {
    HostRun result = RunInfohost({"--demo", "--once", "--format", "polybar", "--instance", "sheremetyevo",
                                  "--template", "{icon} {Sky conditions}, {Weather}"},
                                 env());
    EXPECT_EQ(result.out, "\U0001F328 overcast, light snow\n") << result.err;
}

// ratefeed's keys are the currency names translated for the user; a
// template names them as the module does in English.
TEST_F(Bars, RatefeedKeysInATemplateWhateverTheLanguage) {
    // {US Dollar} must find the record in both runs, although the key itself is translated in one
    // of them. Only the word for the rouble follows the language; the number keeps its decimal
    // comma.
    for (const char *language : {"", "ru"}) {
        loopback::Server server{
            {loopback::Step::send(loopback::response(200, "OK", loopback::fixture("ratefeed/XML_daily_eng.asp")))}};
        std::vector<std::string> environment =
            Overridden(env(), {std::string("LANGUAGE=") + language, "LC_ALL=C.UTF-8"});
        environment.push_back("RATEFEED_HOST=127.0.0.1:" + std::to_string(server.port()));
        HostRun result = RunInfohost(
            {"--once", "--format", "polybar", "--template", "{icon}{US Dollar}", "ratefeed", "cbr.list=USD"},
            environment);
        EXPECT_EQ(result.out, std::string("$USD 78,7384 ") + (*language != '\0' ? "руб" : "rub") + "\n")
            << "LANGUAGE=" << language << ": " << result.err;
    }
}

// Values reach the host from servers: a UTF-8 text cut inside its last
// character, the controls that reorder or break a line.
struct HostileCase {
    const char *name;
    const char *format;
};

void PrintTo(const HostileCase &c, std::ostream *out) { *out << c.name; }

class HostileValue : public Scratch, public testing::WithParamInterface<HostileCase> {};

// The first value is three whole letters of two bytes each and a lone lead byte. The whole letters
// must survive; the stray byte must not make the host take the text for windows-1251.
TEST_P(HostileValue, ShowsTheReadablePartAndNoHiddenControl) {
    // "Снег" cut after its third letter and the lead byte of the fourth.
    HostRun cut = RunInfohost({"--once", "--format", GetParam().format, "--template", "{Value}", FAKE_FEED,
                               "test.value=\xD0\xA1\xD0\xBD\xD0\xB5\xD0"},
                              env());
    EXPECT_NE(cut.out.find("\xD0\xA1\xD0\xBD\xD0\xB5"), std::string::npos) << cut.out;
    // In windows-1251 the first letter's bytes D0 A1 are two letters of their own, which in UTF-8
    // become D0 A0 D0 8E. Finding those four would mean that the text was converted by mistake.
    EXPECT_EQ(cut.out.find("\xD0\xA0\xD0\x8E"), std::string::npos) << "windows-1251's reading: " << cut.out;

    HostRun hidden = RunInfohost({"--once", "--format", GetParam().format, "--template", "{Value}", FAKE_FEED,
                                  "test.value=a\u202Eb\u2066c\u2069d\u2028e\u2029f\u202Ag"},
                                 env());
    EXPECT_NE(hidden.out.find("a"), std::string::npos);
    // Looks for the raw UTF-8 bytes, so the json format passes as well: it writes such a control
    // as an escape in plain ASCII.
    for (const char *control : {"\u202A", "\u202E", "\u2066", "\u2069", "\u2028", "\u2029"})
        EXPECT_EQ(hidden.out.find(control), std::string::npos) << hidden.out;
}

// Covers the same six formats as the status cases, since each writes its values in its own way.
const HostileCase kHostileCases[] = {
    {"Text", "text"}, {"Json", "json"}, {"Waybar", "waybar"}, {"I3bar", "i3bar"}, {"I3blocks", "i3blocks"},
    {"Polybar", "polybar"},
};

INSTANTIATE_TEST_SUITE_P(Formats, HostileValue, testing::ValuesIn(kHostileCases),
                         [](const testing::TestParamInfo<HostileCase> &info) { return info.param.name; });

// Unlike the formats meant for display, json may not lose the control. The output holds the six
// characters of the escape, and parsing it gives the value back unchanged.
TEST_F(Bars, JsonKeepsAHiddenControlAsAnEscape) {
    HostRun result = RunInfohost({"--once", "--format", "json", FAKE_FEED, "test.value=a\u202Eb"}, env());
    EXPECT_NE(result.out.find("\"a\\u202eb\""), std::string::npos) << result.out;
    std::vector<json> lines = JsonLines(result.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Value(FieldsOf(lines[0]), "Value"), "a\u202Eb") << "the value itself, for a script";
}

} // namespace
