// A newcomer's mistakes, each with the exact message infohost gives: the
// file's line, what was wrong and, where a known name is near, that name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "host_test_util.h"
#include "loopback_server.h"

namespace {

using namespace hosttest;

// Runs infohost as a child process with wrong input and compares what it reports with expected
// text. A row of the table gives the configuration, the arguments, the exit code and the first
// line of standard error. The parameterised test writes the file, puts its path wherever FILE
// stands in the arguments and the message, runs the program and compares. A second fixture below
// checks how a host override or a proxy is named, with a local port in place of the real service.
struct Mistake {
    const char *name;
    const char *file; // the configuration; empty: none is written
    std::vector<std::string> args; // FILE stands for the configuration's path
    int exitCode;
    const char *err; // the first line on standard error, FILE for the path, "***" for any text
};

void PrintTo(const Mistake &m, std::ostream *out) { *out << m.name; }

class Mistakes : public Scratch, public testing::WithParamInterface<Mistake> {};

std::string Replaced(std::string text, const std::string &path) {
    // The search resumes behind the inserted path, so a path that itself contains "FILE" is not
    // replaced again, which would never end.
    for (std::size_t at = text.find("FILE"); at != std::string::npos; at = text.find("FILE", at + path.size()))
        text.replace(at, 4, path);
    return text;
}

TEST_P(Mistakes, AreNamedWithTheNearestKnownName) {
    const Mistake &m = GetParam();
    // Rows without a configuration get an empty path. That works because none of them has FILE in
    // its arguments or its message.
    std::string path = *m.file != '\0' ? config(m.file).string() : "";
    std::vector<std::string> args;
    for (const std::string &arg : m.args)
        args.push_back(Replaced(arg, path));
    std::vector<std::string> environment = env();
    // The two rows that run with --once use meteocast and daycast, hence these two variables. A
    // new --once row for another module needs its own override here.
    for (const char *variable : {"METEOCAST_HOST=127.0.0.1:1", "DAYCAST_HOST=127.0.0.1:1"})
        environment.push_back(variable); // nothing leaves the machine
    HostRun run = RunInfohost(args, environment);
    EXPECT_EQ(run.exitCode, m.exitCode) << run.err;
    std::vector<std::string> lines = Lines(run.err);
    // This has to stop the test, since lines[0] is read below and a silent run would leave nothing
    // to index.
    ASSERT_FALSE(lines.empty());
    std::string expected = Replaced(m.err, path);
    std::size_t any = expected.find("***");
    if (any == std::string::npos) {
        EXPECT_EQ(lines[0], expected);
    } else {
        // "***" stands for text that the table leaves open, so the parts around it are compared
        // separately. For ModuleMisspelt the head ends in "no module meteocat in " and the tail
        // starts at "; did you mean meteocast?".
        std::string head = expected.substr(0, any), tail = expected.substr(any + 3);
        EXPECT_EQ(lines[0].substr(0, head.size()), head) << lines[0];
        // The subtraction below is unsigned. With a line shorter than the tail it would wrap round
        // and substr would throw, so the test ends here instead.
        ASSERT_GE(lines[0].size(), tail.size()) << lines[0];
        EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail) << lines[0];
    }
}

// The number after FILE: is the line within the row's own text: "plase" is on the third line,
// after the section and its module, hence FILE:3. The exit code is 0 where check merely warns, 3
// where a module name or a value is refused, 2 for an unknown option or instance, and 1 for the
// --once run with a misspelt template key.
const Mistake kMistakes[] = {
    {"KeyOfTheModuleMisspelt", "[berlin]\nmodule = meteocast\nplase = Berlin\nlatitude = 1\nlongitude = 2\n",
     {"check", "--config", "FILE"}, 0,
     "infohost: warning: FILE:3: [berlin] meteocast does not read 'plase'; did you mean 'place'? (latitude, "
     "longitude: the place in decimal degrees (-90..90, -180..180; both or neither); or place: a name, looked up "
     "once (then stored beside its coordinates); days: 1 to 7 forecast days (default 3); hours: 0 to 48 hourly "
     "steps (default 12); air: eu or us for the European or US air-quality index, none (default) for no air "
     "request; wind: m/s, km/h, mph or kn, pressure: hPa, mmHg or inHg (default: m/s and hPa for units C, mph "
     "and inHg for F; [display] may set them for every instance))"},
    {"ModuleMisspelt", "[berlin]\nmodule = meteocat\nplace = Berlin\n", {"check", "--config", "FILE"}, 3,
     "infohost: FILE:2: [berlin] no module meteocat in ***; did you mean meteocast? (known: sixcast, daycast, "
     "ratefeed, obsfeed, meteocast, alertfeed, ecbrates, metarfeed, metnocast)"},
    {"CommandMisspelt", "", {"chek"}, 3,
     "infohost: command line: [chek] no module chek in ***; did you mean the command check?"},
    {"OptionMisspelt", "", {"--fromat", "json"}, 2,
     "infohost: unknown option --fromat; did you mean --format? (see infohost --help)"},
    {"UnknownOption", "", {"--bogus"}, 2, "infohost: unknown option --bogus (see infohost --help)"},
    {"InstanceMisspelt", "[berlin]\nmodule = obsfeed\nICAO = EDDB\n[moscow]\nmodule = obsfeed\nICAO = UUEE\n",
     {"check", "--config", "FILE", "--instance", "berln"}, 2,
     "infohost: no instance [berln] in the configuration; did you mean [berlin]? (known: [berlin], [moscow])"},
    {"RefusedValueNamesItsOwnLine", "[berlin]\nmodule = meteocast\nplace = Berlin\ndays = 9\n",
     {"check", "--config", "FILE"}, 3,
     "infohost: FILE:4: [berlin] days = '9': meteocast refused it (a number of forecast days from 1 to 7)"},
    {"RefusedValueOfTheCommandLine", "", {"--once", "meteocast", "place=Berlin", "days=9"}, 3,
     "infohost: command line: [meteocast] days = '9': meteocast refused it (a number of forecast days from 1 to "
     "7)"},
    {"TemplateKeyMisspelt", "[berlin]\nmodule = meteocast\nplace = Berlin\ntemplate = {Temprature}\n",
     {"check", "--config", "FILE"}, 0,
     "infohost: warning: FILE:4: [berlin] the template's {Temprature} is no field of meteocast, so it shows "
     "nothing; did you mean {Temperature}? (known: {Place}, {Temperature}, {Feels Like}, {Conditions}, {Wind}, "
     "{Gusts}, {Humidity}, {Pressure}, {Precipitation}, {UV Index}, {Visibility}, {Cloud Cover}, {Air Quality}, "
     "{PM2.5}, {PM10}, {Ozone}, {Pollen}, {Time}, {Sunrise}, {Sunset}, {Daylight}, {Moon})"},
    {"TemplateKeyOfTheCommandLine", "", {"--once", "--template", "{Falls@2} {Wnd} {icon@2} {name}", "daycast",
     "wundgr.query=Moscow"}, 1,
     "infohost: warning: --template: [daycast] the template's {Wnd} is no field of daycast, so it shows nothing "
     "(known: {Time}, {Temperature}, {Falls})"},
};

INSTANTIATE_TEST_SUITE_P(Table, Mistakes, testing::ValuesIn(kMistakes),
                         [](const testing::TestParamInfo<Mistake> &info) { return info.param.name; });

} // namespace

namespace {

class Routes : public Scratch {
  protected:
    // None of the machine's own proxies.
    std::vector<std::string> env() const {
        std::vector<std::string> environment = Scratch::env();
        // Variables are set to nothing rather than left out, because the list is added to what
        // Scratch supplies. A proxy taken from the environment could add a note and spoil the
        // exact comparisons below.
        for (const char *variable : {"http_proxy=", "all_proxy=", "ALL_PROXY="})
            environment.push_back(variable);
        return environment;
    }
};

// A failed connection names the host it asked, and a variable or proxy
// that sent the module elsewhere is named beside it, in check too.
TEST_F(Routes, AnOverrideOrProxyIsNamedBesideTheFailure) {
    // The expected "Connection refused" holds as long as nothing listens on this port. The same
    // port then serves as the override's target and as the proxy.
    std::string port = std::to_string(loopback::unusedPort());
    std::vector<std::string> environment = env();
    environment.push_back("SIXCAST_HOST=127.0.0.1:" + port);
    HostRun run = RunInfohost({"--once", "sixcast", "rp5.id=27612"}, environment);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "sixcast\n  error: Connection refused: 127.0.0.1:" + port + "\n  note:  SIXCAST_HOST=127.0.0.1:" +
                           port + " sends sixcast to that server instead of its service\n");

    fs::path file = config("[network]\nproxy = http://127.0.0.1:" + port + "\n\n[a]\nmodule = obsfeed\nICAO = UUEE\n");
    // A fresh env() drops the SIXCAST_HOST override, so the proxy is what remains to be named.
    // Exit code 0 is expected although nothing answers at that proxy.
    HostRun check = RunInfohost({"check", "--config", file.string()}, env());
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.err, "infohost: note: obsfeed asks through the proxy http://127.0.0.1:" + port +
                             " ([network] proxy)\n");
    EXPECT_EQ(check.out, "1 instance ready\nreplies are shared for 300 s ([network] share)\n");
}

TEST_F(Routes, ADirectRequestNeedsNoNote) {
    // Same instance as in the test above but without the [network] section, so the proxy line
    // alone accounts for the note there.
    fs::path file = config("[a]\nmodule = obsfeed\nICAO = UUEE\n");
    HostRun check = RunInfohost({"check", "--config", file.string()}, env());
    EXPECT_EQ(check.err, "");
}

} // namespace
