// The configuration file: every mistake is one message naming the file and
// the line, a key that a known module does not read is a warning, and
// "settings" prints what the modules keep without touching the file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "host_test_util.h"

namespace {

using namespace hosttest;

class Config : public Scratch {};

struct ConfigError {
    const char *name;
    const char *file;
    int exitCode;
    const char *message; // follows "config.ini:"
};

void PrintTo(const ConfigError &c, std::ostream *out) { *out << c.name; }

class ConfigErrors : public Config, public testing::WithParamInterface<ConfigError> {};

TEST_P(ConfigErrors, NameTheFileAndTheLine) {
    const ConfigError &c = GetParam();
    std::string text = c.file;
    if (std::size_t at = text.find("LONGLINE"); at != std::string::npos)
        text.replace(at, 8, std::string(300, 'x'));
    fs::path file = config(text);
    HostRun run = RunInfohost({"--once", "--config", file.string()}, env());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(file.string() + ":" + c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(trace())) << "no module was started";
}

const ConfigError kConfigErrors[] = {
    {"NotIniSyntax", "[a]\nmodule = sixcast\nthis line is nothing\n", 2,
     "3: not a [section], a key = value line or a comment"},
    {"KeyBeforeAnySection", "; comment\nunits = C\n", 2, "2: 'units' stands before the first [section]"},
    {"UnknownDisplayKey", "[display]\nunits = C\ncolour = red\n", 2, "3: [display] has no key 'colour'"},
    {"BadUnits", "[display]\nunits = K\n", 2, "2: units = 'K' is neither C nor F"},
    {"LongSuffix", "[display]\n\nsuffix = degC\n", 2, "3: the unit suffix 'degC' is longer than 3 bytes"},
    {"ColourByName", "[display]\ncolor-error = red\n", 2, "2: color-error = 'red' is not a colour #rrggbb"},
    {"ShortColour", "[display]\ncolor-stale = #fff\n", 2, "2: color-stale = '#fff' is not a colour"},
    {"NoTooltip", "[display]\ntooltip-lines = 0\n", 2, "2: tooltip-lines = '0' is not a number from 1 to 1000"},
    {"UnknownIcons", "[display]\nicons = emoji\n", 2, "2: icons = 'emoji' is none of unicode, nerd and none"},
    {"BadTimeout", "[network]\nconnect-timeout = 10s\n", 2,
     "2: connect-timeout = '10s' is not a number of seconds from 1 to 86400"},
    {"ZeroStall", "[network]\nstall-timeout = 0\n", 2, "2: stall-timeout = '0' is not a number"},
    {"UnknownNetworkKey", "[network]\nretries = 3\n", 2, "2: [network] has no key 'retries'"},
    {"ProxyWithABlank", "[network]\nproxy = http://a b\n", 2, "2: the proxy 'http://a b' holds a blank"},
    {"SectionWithoutModule", "[display]\nunits = C\n\n[moscow]\nrp5.id = 1\n", 2,
     "4: [moscow] names no module"},
    {"EmptySection", "[moscow]\n", 2, "1: [moscow] names no module"},
    {"SectionTwice", "[a]\nmodule = sixcast\n[a]\nmodule = obsfeed\n", 2, "3: [a] appears twice"},
    {"KeyTwice", "[a]\nmodule = sixcast\nrp5.id = 1\nrp5.id = 2\n", 2, "4: 'rp5.id' appears twice in [a]"},
    {"IndentedContinuation", "[a]\nmodule = sixcast\n  rp5.id = 1\n", 2, "3: 'module' appears twice in [a]"},
    {"BadSectionName", "[my city]\nmodule = sixcast\n", 2,
     "1: the section name 'my city' may hold only letters, digits"},
    {"LongLine", "[a]\nmodule = sixcast\nrp5.id = 1\nx = LONGLINE\n", 2, "4: the line is longer than"},
    {"NoInstance", "[display]\nunits = F\n", 2, " no instance: add a section"},
    {"UnknownModule", "[a]\n\nmodule = sixcats\nrp5.id = 1\n", 3, "3: [a] no module sixcats in "},
    {"ModulePathMissing", "[a]\nmodule = ./mods/x.so\n", 3, "2: [a] no module ./mods/x.so at "},
    {"InitRefusesTheSettings", "[moscow]\nmodule = sixcast\nrp5.id = moscow\n", 3,
     "1: [moscow] sixcast refused its settings as missing or invalid; it reads rp5.id: the numeric rp5 "
     "location id, for example rp5.id = 27612"},
};

INSTANTIATE_TEST_SUITE_P(Table, ConfigErrors, testing::ValuesIn(kConfigErrors),
                         [](const testing::TestParamInfo<ConfigError> &info) { return info.param.name; });

TEST_F(Config, AMissingFileIsNamed) {
    HostRun run = RunInfohost({"--once", "--config", (dir / "absent.ini").string()}, env());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find((dir / "absent.ini").string() + ": cannot open: No such file or directory"),
              std::string::npos)
        << run.err;
}

TEST_F(Config, AnUnknownKeyOfAKnownModuleIsAWarning) {
    // Init of obsfeed refuses before any download: the warning came first.
    fs::path file = config("[denver]\nmodule = obsfeed\nICAO = KDENVER\nrp5.id = 1\n");
    HostRun run = RunInfohost({"--once", "--config", file.string()}, env());
    std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0], "infohost: warning: " + file.string() +
                            ":4: [denver] obsfeed does not read 'rp5.id' (ICAO: the four-letter station code)");
    EXPECT_EQ(run.exitCode, 3);
}

TEST_F(Config, TheDefaultFileIsFoundUnderXdgConfigHome) {
    fs::create_directories(dir / "config" / "infohost");
    WriteFile(dir / "config" / "infohost" / "config.ini", "[denver]\nmodule = obsfeed\nICAO = no\n");
    HostRun run = RunInfohost({"--once"}, env());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("config.ini:1: [denver] obsfeed refused its settings"), std::string::npos) << run.err;
}

TEST_F(Config, SettingsPrintsWhatTheModulesKeepAndLeavesTheFileAlone) {
    std::string text = "[display]\nunits = F\n\n[moscow]\nmodule = sixcast\nrp5.id = 0027612\n\n"
                       "[denver]\nmodule = obsfeed\nICAO = kden\n";
    fs::path file = config(text);
    HostRun run = RunInfohost({"settings", "--config", file.string()}, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "[moscow]\nmodule = sixcast\nrp5.id = 27612\n\n[denver]\nmodule = obsfeed\nICAO = KDEN\n");
    EXPECT_EQ(ReadFile(file), text);
}

} // namespace
