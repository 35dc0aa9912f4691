// What infohost shows, through the real modules and a loopback server:
// each format against a golden file (documents whose texts hold control
// characters, markup and bytes that are not UTF-8), stale values after a
// failed download, the blank reply, and the [network] settings.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "host_test_util.h"
#include "loopback_server.h"

namespace {

using namespace hosttest;
using nlohmann::json;

// Runs the infohost program as a child process and checks its output, its messages and its exit
// status. envFor hands the ports of loopback servers to the modules through environment variables,
// so a test creates its server first and starts the program second. One-shot tests go through
// RunInfohost with --once and examine the finished output. Tests that need a second round or a
// signal under way hold a HostProcess: they wait for a sign in its output or at the server, send
// the signal, and collect the rest with finish. The parameterised fixtures repeat one body over
// formats, replies, hosts or signals.
class Output : public Scratch {
  protected:
    // The instances download side by side: each module has a server of its own.
    std::vector<std::string> envFor(const loopback::Server &sixcast, const loopback::Server *obsfeed = nullptr) const {
        std::vector<std::string> environment = env();
        auto host = [](const loopback::Server &server) { return "127.0.0.1:" + std::to_string(server.port()); };
        environment.push_back("SIXCAST_HOST=" + host(sixcast));
        // Without a second server both modules are sent to the first one, so its connection count
        // covers the downloads of either module.
        environment.push_back("OBSFEED_HOST=" + host(obsfeed != nullptr ? *obsfeed : sixcast));
        return environment;
    }
};

// The literal is split after \xB0 because C is a hexadecimal digit: written in one piece, the
// escape would swallow it and no longer mean the single byte B0.
const char kTwoInstances[] = "[display]\nunits = C\nsuffix = \xC2\xB0" "C\n\n"
                             "[moscow]\nmodule = sixcast\nrp5.id = 27612\n\n"
                             "[sheremetyevo]\nmodule = obsfeed\nICAO = UUEE\n";

// The document of each of the two instances.
loopback::Script ForgedDocument(const char *name) {
    return {loopback::Step::send(loopback::response(200, "OK", loopback::fixture(std::string("host/") + name)))};
}

// "time" differs from run to run.
json WithoutTime(json value) {
    // The key is tested before it is assigned, since assigning would add it: a line that lacks
    // "time" where the golden one has it must still compare as different.
    if (value.is_object() && value.contains("time"))
        value["time"] = "TIME";
    return value;
}

struct FormatCase {
    const char *name;
    // Appended after --once and --config, so a case lists just what sets it apart; an empty list
    // runs the default format.
    std::vector<std::string> args;
    const char *golden; // under tests/fixtures/host/
    bool json;          // compared line by line as parsed JSON
};

// GoogleTest finds this overload through the argument's namespace and prints the case by its name;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const FormatCase &c, std::ostream *out) { *out << c.name; }

class OutputFormat : public Output, public testing::WithParamInterface<FormatCase> {};

// Matches its golden file, and no value escapes its format (forged documents).
TEST_P(OutputFormat, MatchesGolden) {
    const FormatCase &c = GetParam();
    loopback::Server forecasts{ForgedDocument("forged.xml")};
    loopback::Server reports{ForgedDocument("forged.TXT")};
    std::vector<std::string> args = {"--once", "--config", config(kTwoInstances).string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    HostRun run = RunInfohost(args, envFor(forecasts, &reports));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // rfind with position 0 looks at the start of the line alone, so 0 means that the line begins
    // with this prefix. Any other message on standard error fails the test, in the cases without a
    // template too.
    for (const std::string &line : Lines(run.err)) // only the template's keys that no field has
        EXPECT_EQ(line.rfind("infohost: warning: --template: [moscow] the template's {", 0), 0u) << line;

    std::string golden = loopback::fixturePath(std::string("host/") + c.golden);
    // Set to any value, even an empty one, the variable replaces the golden file before it is read
    // back. Such a run compares the output with itself, while the checks on control characters and
    // line starts below still apply.
    if (std::getenv("INFOHOST_WRITE_GOLDEN") != nullptr)
        WriteFile(golden, run.out);
    std::string expected = ReadFile(golden);
    if (c.json) {
        std::vector<std::string> got = Lines(run.out), want = Lines(expected);
        // Has to stop the test on a mismatch, because the loop indexes both vectors by the size of
        // the first.
        ASSERT_EQ(got.size(), want.size()) << run.out;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // The false turns exceptions off: a malformed line comes back as a discarded value,
            // which the next check reports together with its text.
            json g = json::parse(got[i], nullptr, false), w = json::parse(want[i], nullptr, false);
            ASSERT_FALSE(g.is_discarded()) << "line " << i + 1 << " is not JSON: " << got[i];
            // Comparing parsed values leaves the order of the keys and the spacing free; the exact
            // text is compared for the formats whose json flag is false.
            EXPECT_EQ(WithoutTime(g), WithoutTime(w)) << "line " << i + 1;
        }
    } else {
        EXPECT_EQ(run.out, expected);
    }
    // The bytes are read as unsigned char because plain char may be signed: the byte C2, which
    // starts a degree sign in UTF-8, would then be -62 and fail the test for 0x20.
    for (unsigned char byte : run.out) {
        ASSERT_TRUE(byte >= 0x20 || byte == '\n') << "control character " << static_cast<int>(byte);
        ASSERT_NE(byte, 0x7F) << "DEL";
    }
    for (const std::string &line : Lines(run.out))
        EXPECT_NE(line.rfind("ERROR", 0), 0u) << "a value started a line: " << line;
}

const FormatCase kFormats[] = {
    {"Text", {}, "forged.text.out", false},
    {"Json", {"--format", "json"}, "forged.json.out", true},
    {"Waybar", {"--format", "waybar"}, "forged.waybar.out", true},
    {"I3bar", {"--format", "i3bar"}, "forged.i3bar.out", false},
    {"I3blocks", {"--format", "i3blocks"}, "forged.i3blocks.out", false},
    {"Polybar", {"--format", "polybar"}, "forged.polybar.out", false},
    {"PolybarTemplate", {"--format", "polybar", "--template", "{Temperature}|{-}{Missing}|{Weather}"},
     "forged.template.out", false},
};

// The name becomes the last part of the test's name, as in
// Formats/OutputFormat.MatchesGolden/Text, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Formats, OutputFormat, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase> &info) { return info.param.name; });

TEST_F(Output, InstanceLimitsTheRunToOneSection) {
    loopback::Server server{{loopback::Step::send(loopback::response(200, "OK", loopback::fixture("host/forged.TXT")))}};
    // The configuration still holds both sections; --instance alone keeps moscow out. Both modules
    // point at this one server, so a download for moscow would raise the connection count to 2.
    HostRun run = RunInfohost({"--once", "--format", "json", "--instance", "sheremetyevo", "--config",
                               config(kTwoInstances).string()},
                              envFor(server));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<json> objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["instance"], "sheremetyevo");
    EXPECT_EQ(server.connections(), 1) << "the other instance downloads nothing";
}

// A 200 reply that holds no document: the instance says so instead of
// going blank.
class BlankReply : public Output, public testing::WithParamInterface<std::pair<const char *, std::string>> {};

TEST_P(BlankReply, ShowsNoDataInTheReply) {
    loopback::Server server{{loopback::Step::send(loopback::response(200, "OK", GetParam().second))}};
    HostRun run = RunInfohost({"--once", "--format", "json", "sixcast", "rp5.id=27612"}, envFor(server));
    // The HTTP status is 200, so the failure can come only from the body; it must still reach the
    // exit status.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::vector<json> objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 1u) << run.out;
    EXPECT_EQ(objects[0]["error"], "no data in the reply");
    EXPECT_EQ(objects[0]["status"], "error");
}

// The length 11 is given because the bytes include a NUL: built from the literal alone, the string
// would end before it, with 8 bytes instead of 11.
INSTANTIATE_TEST_SUITE_P(Bodies, BlankReply,
                         testing::Values(std::make_pair("Empty", std::string()),
                                         std::make_pair("Html", std::string("<html><body>Moved</body></html>\n")),
                                         std::make_pair("RandomBytes", std::string("\x89PNG\r\n\x1a\n\0\xff\xfe", 11))),
                         [](const auto &info) { return std::string(info.param.first); });

// A download that fails shows its error, and --once says so in its exit
// status.
class ServerFailure : public Output, public testing::WithParamInterface<std::pair<const char *, loopback::Script>> {};

TEST_P(ServerFailure, IsTheInstancesErrorAndExitsOne) {
    loopback::Server server{GetParam().second};
    HostRun run = RunInfohost({"--once", "--format", "json", "sixcast", "rp5.id=27612"}, envFor(server));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::vector<json> objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 1u) << run.out;
    EXPECT_EQ(objects[0]["status"], "error");
    // is_string comes first so that a null error fails the check quietly; get<std::string>() would
    // throw on it. The wording is left open, as the three replies fail in different ways.
    EXPECT_TRUE(objects[0]["error"].is_string() && !objects[0]["error"].get<std::string>().empty()) << run.out;
}

// CutOff promises 500 bytes of body and sends the 9 of <weather>, so the transfer ends early
// although its status line says 200. ClosedAtOnce sends no reply at all.
INSTANTIATE_TEST_SUITE_P(
    Replies, ServerFailure,
    testing::Values(std::make_pair("NotFound", loopback::Script{loopback::Step::send(loopback::response(404, "Not Found", "gone"))}),
                    std::make_pair("CutOff", loopback::Script{loopback::Step::send("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n<weather>")}),
                    std::make_pair("ClosedAtOnce", loopback::Script{loopback::Step::close()})),
    [](const auto &info) { return std::string(info.param.first); });

// No server to talk to: a port nobody listens on, a name that never
// resolves (as on a machine without network).
class Unreachable : public Output, public testing::WithParamInterface<std::pair<const char *, std::string>> {};

TEST_P(Unreachable, IsAnErrorAndExitsOne) {
    // The variable is set by hand because envFor needs a running server, and here there is none.
    // No --format is given either, so the error is looked for as an indented line of the default
    // text.
    std::vector<std::string> environment = env();
    environment.push_back("SIXCAST_HOST=" + GetParam().second);
    HostRun run = RunInfohost({"--once", "sixcast", "rp5.id=27612"}, environment);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.out.find("\n  error: "), std::string::npos) << run.out;
}

// The port is picked when the parameters are built, not inside the test. The .invalid domain is
// reserved, so DNS holds no address for it.
INSTANTIATE_TEST_SUITE_P(Hosts, Unreachable,
                         testing::Values(std::make_pair("Refused", "127.0.0.1:" + std::to_string(loopback::unusedPort())),
                                         std::make_pair("HostNotFound", std::string("forecast.invalid"))),
                         [](const auto &info) { return std::string(info.param.first); });

// After a failed download the last good fields stay, marked stale with
// their age, beside the error, in every format.
struct StaleCase {
    const char *name;
    const char *format;
    const char *marker; // in the output of the failed round only
};

void PrintTo(const StaleCase &c, std::ostream *out) { *out << c.name; }

class StaleDisplay : public Output, public testing::WithParamInterface<StaleCase> {};

TEST_P(StaleDisplay, KeepsTheLastGoodFieldsBesideTheError) {
    const StaleCase &c = GetParam();
    // The script makes the first round succeed and the second fail, and the template puts the kept
    // value into the short formats. Since the marker appears in the failed round alone, readUntil
    // waits for exactly that round without a fixed sleep.
    HostProcess host({"--interval", "1", "--format", c.format, "--template", "{Value}", FAKE_FEED,
                      "test.value=kept", "test.script=ok,error"},
                     env());
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.readUntil(c.marker)) << host.output();
    host.signal(SIGTERM);
    HostRun run = host.finish();
    // A run that a signal ends exits with 0 even though its last round failed; the status 1 for a
    // failed download belongs to --once.
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

// Apart from the JSON one, which stops just before the age, the markers contain "0 min", so they
// match only if the failure is shown before the age reaches a minute.
const StaleCase kStaleCases[] = {
    {"Text", "text", " Host not found\n  stale:         the values below are 0 min old\n  Value:         kept\n"},
    {"Json", "json", "\"error\":\"Host not found\",\"stale\":"},
    {"Waybar", "waybar", "{\"text\":\"fake_feed: kept (stale, 0 min: Host not found)\",\"alt\":\"stale\","},
    {"I3bar", "i3bar",
     "\"full_text\":\"fake_feed: kept (stale, 0 min: Host not found)\",\"short_text\":\"kept (stale, 0 min: Host not "
     "found)\",\"color\":\"#e5c07b\",\"separator\""},
    {"I3blocks", "i3blocks",
     "{\"full_text\":\"fake_feed: kept (stale, 0 min: Host not found)\",\"short_text\":\"fake_feed: kept (stale, 0 "
     "min: Host not found)\",\"color\":\"#e5c07b\"}\n"}, // a persistent block's JSON line carries the colour
    {"Polybar", "polybar", "%{F#e5c07b}fake_feed: kept (stale, 0 min: Host not found)%{F-}\n"},
};

INSTANTIATE_TEST_SUITE_P(Formats, StaleDisplay, testing::ValuesIn(kStaleCases),
                         [](const testing::TestParamInfo<StaleCase> &info) { return info.param.name; });

TEST_F(Output, StaleJsonKeepsFieldsAndGivesTheAge) {
    HostProcess host({"--interval", "1", "--format", "json", FAKE_FEED, "test.value=kept", "test.script=ok,error"},
                     env());
    ASSERT_TRUE(host.readUntil("\"status\":\"stale\"")) << host.output();
    host.signal(SIGTERM);
    HostRun run = host.finish();
    std::vector<json> objects = JsonLines(run.out);
    // Lines with the status "waiting" may or may not precede the first result. Dropping them makes
    // index 0 the good round and index 1 the failed one.
    std::erase_if(objects, [](const json &object) { return object["status"] == "waiting"; }); // a slow start
    ASSERT_GE(objects.size(), 2u) << run.out;
    EXPECT_EQ(objects[0]["status"], "ok");
    // Holds for a null as well as for a missing key, since operator[] on a non-const object adds a
    // missing key as null.
    EXPECT_TRUE(objects[0]["stale"].is_null());
    const json &stale = objects[1];
    EXPECT_EQ(stale["error"], "Host not found");
    EXPECT_EQ(Value(FieldsOf(stale), "Value"), "kept");
    EXPECT_EQ(Value(FieldsOf(stale), "Round"), "1") << "the fields of the good round";
    EXPECT_GE(stale["stale"].get<long long>(), 0);
    // The time stays that of the good round: it tells when the values were fetched, not when the
    // failed attempt was made.
    EXPECT_EQ(stale["time"], objects[0]["time"]);
}

// A download from a server that never answers: a signal ends it promptly,
// and the temporary file goes with the private directory.
class SilentServer : public Output, public testing::WithParamInterface<int> {};

TEST_P(SilentServer, ASignalEndsTheDownloadAndLeavesNoFile) {
    // The pause of 60 s is longer than the waits below, so a reply cannot be what ends the
    // download.
    loopback::Server server{{loopback::Step::pause(60000)}};
    HostProcess host({"--format", "json", "sixcast", "rp5.id=27612"}, envFor(server));
    ASSERT_TRUE(host.started());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The signal must arrive during the download, so the test polls until the server has seen the
    // request. The 20 s limit turns a download that never starts into a failed check instead of a
    // hang.
    while (server.requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.requests().size(), 1u) << "the download never started";
    // Also gives the last check its meaning: finding nothing left over proves a clean-up only if
    // something was there before.
    ASSERT_EQ(leftovers().size(), 1u) << "the private directory exists during the download";
    auto signalled = std::chrono::steady_clock::now();
    host.signal(GetParam());
    // Allowed 20 s, twice the limit checked next, so that an end after, say, 12 s is still
    // collected and reported as too slow.
    HostRun run = host.finish(20000);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(10)) << "not promptly";
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<json> objects = JsonLines(run.out);
    ASSERT_FALSE(objects.empty()) << run.out;
    EXPECT_EQ(objects.back()["error"], "cancelled") << "after the waiting text, if any";
    // front() is evaluated only when the check fails, and then the list has an entry; the streamed
    // message is skipped on success.
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

INSTANTIATE_TEST_SUITE_P(Signals, SilentServer, testing::Values(SIGTERM, SIGPIPE),
                         [](const testing::TestParamInfo<int> &info) {
                             // Gives the abbreviation without its prefix, TERM or PIPE, which is
                             // valid in a test name.
                             return std::string(sigabbrev_np(info.param));
                         });

TEST_F(Output, TheStallTimeoutOfTheConfigurationIsUsed) {
    loopback::Server server{{loopback::Step::pause(60000)}};
    fs::path file = config("[network]\nstall-timeout = 1\n\n[moscow]\nmodule = sixcast\nrp5.id = 27612\n");
    auto started = std::chrono::steady_clock::now();
    HostRun run = RunInfohost({"--once", "--format", "json", "--config", file.string()}, envFor(server));
    // The limit of 30 s lies between the configured 1 s and the default, so a setting that was
    // ignored shows up as a run that takes too long.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the default is 60 s";
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::vector<json> objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 1u) << run.out;
    EXPECT_EQ(objects[0]["status"], "error");
    // "cancelled" is the error of a download ended by a signal; a time-out has to be told apart
    // from it.
    EXPECT_NE(objects[0]["error"], "cancelled");
}

TEST_F(Output, TheDeadlineOfTheConfigurationEndsADrip) {
    // A byte every 100 ms never trips the stall time-out; only the deadline ends it.
    loopback::Server server{loopback::drip("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 600, 100)};
    fs::path file = config("[network]\ndeadline = 1\n\n[moscow]\nmodule = sixcast\nrp5.id = 27612\n");
    auto started = std::chrono::steady_clock::now();
    HostRun run = RunInfohost({"--once", "--format", "json", "--config", file.string()}, envFor(server));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the drip lasts a minute";
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::vector<json> objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 1u) << run.out;
    // The 1 in the message is the configured value, which shows that the setting itself ended the
    // download.
    EXPECT_EQ(objects[0]["error"], "the download took longer than 1 s");
}

TEST_F(Output, TheProxyOfTheConfigurationCarriesTheRequest) {
    loopback::Server proxy{{loopback::Step::send(loopback::response(200, "OK", loopback::fixture("host/forged.TXT")))}};
    fs::path file = config("[network]\nproxy = http://127.0.0.1:" + std::to_string(proxy.port()) +
                           "\n\n[kden]\nmodule = obsfeed\nICAO = KDEN\n");
    // A name under .test never resolves: only the proxy can answer for it.
    std::vector<std::string> environment = env();
    environment.push_back("OBSFEED_HOST=reports.example.test");
    HostRun run = RunInfohost({"--once", "--format", "json", "--config", file.string()}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].rfind(
                  "GET http://reports.example.test/pub/data/observations/metar/decoded/KDEN.TXT HTTP/1.1\r\n", 0),
              0u)
        << proxy.requests()[0];
}

} // namespace
