// What infohost keeps between its runs and shares between its processes:
// the last good values, shown at once after a restart (stale with their
// age, or ok while young), and the replies of the reply cache, so that
// one-shot runs and two bars ask the server once. Every infohost here keeps
// its files in the test process's own folders (host_process.cpp).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "host_test_util.h"
#include "loopback_server.h"

namespace {

using namespace hosttest;
using loopback::Step;
using nlohmann::json;

// std::getenv returns null for an unset variable and a path cannot be built from null, so both
// variables must be set before a test calls these.
fs::path StateFolder() { return fs::path(std::getenv("XDG_STATE_HOME")) / "infohost"; }
fs::path CacheFolder() { return fs::path(std::getenv("XDG_CACHE_HOME")) / "infohost"; }

// The files of folder (the cache's lock file left out).
std::vector<fs::path> FilesIn(const fs::path &folder) {
    // A folder that does not exist counts as empty, since directory_iterator would throw on it.
    // The order of the entries is unspecified, so callers take element 0 only after asserting that
    // there is exactly one.
    std::vector<fs::path> found;
    if (fs::exists(folder))
        for (const auto &entry : fs::directory_iterator(folder))
            if (entry.path().filename() != "locks")
                found.push_back(entry.path());
    return found;
}

// A good reply, whose temperature "28 F (-2 C)" the tests look for as "-2C" in the output.
std::string Report() { return loopback::response(200, "OK", loopback::fixture("obsfeed/KDEN.TXT")); }

// The port member ties the helpers together: file() sets it and hostEnv() reads it anew for each
// run. A test can therefore move or take away the service by assigning port, with the
// configuration left as it was.
class Kept : public Scratch {
  protected:
    // [kden], obsfeed against port, sharing replies for share seconds.
    fs::path file(uint16_t port, int share, const std::string &more = {}) {
        this->port = port;
        // The text of more follows the ICAO line directly, so it can add keys to [kden] or, after
        // a blank line, open a further section.
        return config("[network]\nshare = " + std::to_string(share) + "\n\n[kden]\nmodule = obsfeed\nICAO = KDEN\n" +
                      more);
    }
    std::vector<std::string> hostEnv() const {
        std::vector<std::string> all = env();
        all.push_back("OBSFEED_HOST=127.0.0.1:" + std::to_string(port));
        return all;
    }
    HostRun once(const fs::path &config, const std::vector<std::string> &args = {}) const {
        std::vector<std::string> all = {"--once", "--config", config.string()};
        all.insert(all.end(), args.begin(), args.end());
        return RunInfohost(all, hostEnv());
    }
    // One good run against a server that is gone afterwards.
    fs::path keepOne(int share = 0) {
        // The server lives only as long as this call; its reply is what fills the state folder.
        // With the default share of 0, later runs cannot be answered from the reply cache, only
        // from the kept view.
        loopback::Server server({Step::send(Report())});
        fs::path config = file(server.port(), share);
        HostRun run = once(config);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a path.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return config;
    }

    uint16_t port = 0;
};

// --- kept values ---

struct RestartCase {
    const char *name;
    const char *format;
    int exitCode;
    const char *shows; // the stale mark as the format writes it
};

const RestartCase kRestarts[] = {
    {"Text", "text", 1, "stale:"},
    {"Waybar", "waybar", 1, "\"alt\":\"stale\""},
    {"I3bar", "i3bar", 1, "(stale, 0 min: Connection refused: 127.0.0.1:"},
    {"I3blocks", "i3blocks", 33, "(stale, 0 min: Connection refused: 127.0.0.1:"},
};

class Restart : public Kept, public testing::WithParamInterface<RestartCase> {};

TEST_P(Restart, WithTheServiceDownShowsTheLastValuesStale) {
    fs::path config = keepOne();
    std::vector<fs::path> kept = FilesIn(StateFolder());
    // Must stop the test on failure, since kept[0] is read next.
    ASSERT_EQ(kept.size(), 1u);
    struct stat st {};
    ASSERT_EQ(stat(kept[0].c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: the file is for its
    // owner alone, and so is the folder below.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(StateFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Same configuration, new address: the view must still be found, so it may not depend on where
    // the service is reached.
    port = loopback::unusedPort();
    HostRun run = once(config, {"--format", GetParam().format});
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_NE(run.out.find("-2C"), std::string::npos) << "the kept temperature\n" << run.out;
    EXPECT_NE(run.out.find(GetParam().shows), std::string::npos) << run.out;
    // The failed download is told in the output itself, so standard error stays empty.
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Formats, Restart, testing::ValuesIn(kRestarts),
                         [](const testing::TestParamInfo<RestartCase> &info) { return info.param.name; });

// The kept view's time set back by seconds.
void Age(const fs::path &kept, long long seconds) {
    // Only "fetched" changes, by whole seconds: with 600 the values look ten minutes older. The
    // file must keep its owner-only permissions through the rewrite, or the view would be ignored
    // as one that others may read.
    json view = json::parse(ReadFile(kept));
    view["fetched"] = view["fetched"].get<long long>() - seconds;
    WriteFile(kept, view.dump());
}

struct AgeCase {
    const char *name;
    long long age;      // seconds
    const char *status; // of the first output; "waiting" when nothing is shown
};

// The ages lie well off the limits, so a slow run cannot tip a case over: 10 minutes against the
// hour, 2 hours against the hour, 8 days against the week.
const AgeCase kAges[] = {
    {"YoungerThanTheHourIsOk", 600, "ok"},
    {"OlderIsStale", 2 * 3600, "stale"},
    {"OlderThanAWeekIsDropped", 8 * 24 * 3600, "waiting"},
};

class KeptAge : public Kept, public testing::WithParamInterface<AgeCase> {};

// The first output comes before the download (the server never answers).
TEST_P(KeptAge, DecidesWhatTheFirstOutputShows) {
    keepOne();
    ASSERT_EQ(FilesIn(StateFolder()).size(), 1u);
    Age(FilesIn(StateFolder())[0], GetParam().age);
    // The pause outlasts the wait of readUntil below (10000 against 5000), so the first line
    // cannot stem from a reply.
    loopback::Server silent({Step::pause(10000)});
    fs::path config = file(silent.port(), 0);
    // Without --once the host goes on running, so its output is read up to the first line end and
    // not to its exit.
    HostProcess host({"--config", config.string(), "--format", "json"}, hostEnv());
    ASSERT_TRUE(host.readUntil("\n", 5000)) << host.output();
    json first = JsonLines(host.output()).at(0);
    EXPECT_EQ(first["status"], GetParam().status) << first.dump();
    if (std::string(GetParam().status) == "waiting") {
        // Checked while the host still runs: the view must be gone from the disk by the first
        // output, not merely hidden.
        EXPECT_TRUE(FilesIn(StateFolder()).empty()) << "the old view is removed";
    } else {
        EXPECT_EQ(Value(FieldsOf(first), "Temperature"), "-2C");
        EXPECT_EQ(first["time"].is_null(), false);
        if (std::string(GetParam().status) == "stale") { // the age in seconds, a moment older than set
            // The real age is the set one plus the time since keepOne() fetched; for 7200 anything
            // from 7170 to 7230 passes.
            EXPECT_NEAR(first["stale"].get<double>(), GetParam().age, 30) << first.dump();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KeptAge, testing::ValuesIn(kAges),
                         [](const testing::TestParamInfo<AgeCase> &info) { return info.param.name; });

// The spoil functions capture nothing, which lets the lambdas of the table convert to plain
// function pointers.
struct SpoiltCase {
    const char *name;
    void (*spoil)(const fs::path &kept);
    const char *why; // the warning's reason
};

// The first three cases spoil the content: half a file, valid JSON whose fields are a string, and
// a well-formed view with one text of 5000 characters. The last two leave the content whole and
// change only the permissions or the owner.
const SpoiltCase kSpoilt[] = {
    {"Cut", [](const fs::path &kept) { fs::resize_file(kept, fs::file_size(kept) / 2); }, "cut short or damaged"},
    {"NotAView", [](const fs::path &kept) { WriteFile(kept, "{\"version\":1,\"fields\":\"rm -rf ~\"}"); },
     "cut short or damaged"},
    {"AFieldTooLong",
     [](const fs::path &kept) {
         json view = json::parse(ReadFile(kept));
         view["fields"][0][1] = std::string(5000, 'x');
         WriteFile(kept, view.dump());
     },
     "cut short or damaged"},
    {"ReadableByOthers", [](const fs::path &kept) { chmod(kept.c_str(), 0644); },
     "another user's file, or others may read it"},
    {"AnotherUsers",
     [](const fs::path &kept) {
         // chown is tried only as root. It leaves the mode at 0600, so the owner alone must get
         // the view refused, even though root could read it.
         if (geteuid() != 0 || chown(kept.c_str(), 65534, 65534) != 0)
             GTEST_SKIP() << "only root can give a file to another user";
     },
     "another user's file, or others may read it"},
};

class SpoiltView : public Kept, public testing::WithParamInterface<SpoiltCase> {};

TEST_P(SpoiltView, IsIgnoredWithAWarning) {
    fs::path config = keepOne();
    ASSERT_EQ(FilesIn(StateFolder()).size(), 1u);
    fs::path kept = FilesIn(StateFolder())[0];
    GetParam().spoil(kept);
    // GTEST_SKIP in a spoil function returns from that function only, so the test has to leave by
    // itself here.
    if (testing::Test::IsSkipped())
        return;
    port = loopback::unusedPort();
    HostRun run = once(config, {"--format", "json"});
    EXPECT_EQ(run.exitCode, 1);
    json view = JsonLines(run.out).at(0);
    EXPECT_EQ(view["status"], "error") << "nothing of it is shown: " << run.out;
    // The whole of standard error is compared: one warning, naming the instance and the file, and
    // nothing besides.
    EXPECT_EQ(run.err, "infohost: warning: the kept values of [kden] in " + kept.string() +
                           " are ignored: " + GetParam().why + "\n");
}

INSTANTIATE_TEST_SUITE_P(Table, SpoiltView, testing::ValuesIn(kSpoilt),
                         [](const testing::TestParamInfo<SpoiltCase> &info) { return info.param.name; });

TEST_F(Kept, AViewIsKeptPerSettingsAndUnits) {
    keepOne();
    port = loopback::unusedPort();
    fs::path other = config("[network]\nshare = 0\n\n[kden]\nmodule = obsfeed\nICAO = KDFW\n");
    json view = JsonLines(once(other, {"--format", "json"}).out).at(0);
    EXPECT_EQ(view["status"], "error") << "another station's values are not these";
    // The text is the same as the one file() wrote for keepOne(), so the unit is the only
    // difference left in the second run.
    fs::path same = config("[network]\nshare = 0\n\n[kden]\nmodule = obsfeed\nICAO = KDEN\n");
    view = JsonLines(once(same, {"--format", "json", "--fahrenheit"}).out).at(0);
    EXPECT_EQ(view["status"], "error") << "made in Celsius, not shown in Fahrenheit";
}

TEST_F(Kept, TheDemoKeepsNothing) {
    HostRun run = RunInfohost({"--demo", "--once", "--format", "json"}, env());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(FilesIn(StateFolder()).empty());
    EXPECT_TRUE(FilesIn(CacheFolder()).empty());
}

TEST_F(Kept, ForgetEmptiesBothOrOneInstances) {
    loopback::Server server({Step::send(Report())});
    // Two stations make two different requests, so one run leaves two views and two replies,
    // although the server sends both the same report.
    fs::path config = file(server.port(), 300, "\n[second]\nmodule = obsfeed\nICAO = KDFW\n");
    ASSERT_EQ(once(config).exitCode, 0);
    ASSERT_EQ(FilesIn(StateFolder()).size(), 2u);
    ASSERT_EQ(FilesIn(CacheFolder()).size(), 2u);
    HostRun one = RunInfohost({"forget", "--config", config.string(), "second"}, hostEnv());
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(FilesIn(StateFolder()).size(), 1u);
    EXPECT_EQ(FilesIn(CacheFolder()).size(), 1u);
    ASSERT_EQ(once(config).exitCode, 0);
    // Two requests from the first run and one from [second]; [kden] is still answered from the
    // cache within its 300 seconds.
    EXPECT_EQ(server.connections(), 3) << "only the forgotten instance asked again";
    HostRun unknown = RunInfohost({"forget", "--config", config.string(), "nosuch"}, hostEnv());
    EXPECT_EQ(unknown.exitCode, 2);
    // With neither a configuration nor a name, forget clears everything, including what the run
    // above filled in again.
    HostRun all = RunInfohost({"forget"}, hostEnv());
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_TRUE(FilesIn(StateFolder()).empty());
    EXPECT_TRUE(FilesIn(CacheFolder()).empty());
}

// --- shared replies ---

struct ShareCase {
    const char *name;
    int share;
    int requests; // of ten one-shot runs
};

const ShareCase kShares[] = {{"Shared", 300, 1}, {"NotShared", 0, 10}};

class OneShots : public Kept, public testing::WithParamInterface<ShareCase> {};

// The exit code must be 0 each time: a reply taken from the cache counts as fresh, whereas stale
// values would give 33 in this format.
TEST_P(OneShots, AskTheServerOncePerShareTime) {
    loopback::Server server({Step::send(Report())});
    fs::path config = file(server.port(), GetParam().share);
    for (int i = 0; i < 10; ++i) {
        HostRun run = once(config, {"--format", "i3blocks"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("-2C"), std::string::npos) << run.out;
    }
    EXPECT_EQ(server.connections(), GetParam().requests);
}

INSTANTIATE_TEST_SUITE_P(Table, OneShots, testing::ValuesIn(kShares),
                         [](const testing::TestParamInfo<ShareCase> &info) { return info.param.name; });

TEST_F(Kept, TwoProcessesAtOnceMakeOneRequest) {
    // The pause holds back the first reply, so that the second process starts while the request is
    // still under way and has to wait for its result instead of asking too.
    loopback::Server server({Step::pause(500), Step::send(Report())});
    fs::path config = file(server.port(), 300);
    HostProcess first({"--once", "--config", config.string()}, hostEnv());
    HostProcess second({"--once", "--config", config.string()}, hostEnv());
    HostRun one = first.finish(10000);
    HostRun two = second.finish(10000);
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(two.exitCode, 0) << two.err;
    EXPECT_EQ(one.out, two.out);
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(Kept, AOnceThatFailsAfterAGoodOneShowsTheKeptValues) {
    // Each connection gets the next script: the report first, then the 503. A share of 0 makes the
    // second run ask at all.
    loopback::Server server(std::vector<loopback::Script>{
        {Step::send(Report())}, {Step::send(loopback::response(503, "Service Unavailable", "busy"))}});
    fs::path config = file(server.port(), 0);
    ASSERT_EQ(once(config).exitCode, 0);
    HostRun failed = once(config, {"--format", "i3blocks"});
    EXPECT_EQ(failed.exitCode, 33);
    EXPECT_NE(failed.out.find("-2C"), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("stale, 0 min: HTTP/1.1 503 Service Unavailable"), std::string::npos) << failed.out;
}

TEST_F(Kept, NewValuesReplaceTheKeptOnesWithinTheShareTime) {
    std::string colder = loopback::fixture("obsfeed/KDEN.TXT");
    // The searched text is 11 characters long. Should the fixture lose it, find gives npos and
    // replace throws, so the test cannot pass on an unchanged report.
    colder.replace(colder.find("28 F (-2 C)"), 11, "14 F (-10 C)");
    const std::string unshared = "Cache-Control: max-age=0\r\n"; // every run asks
    loopback::Server server(std::vector<loopback::Script>{
        {Step::send(loopback::response(200, "OK", loopback::fixture("obsfeed/KDEN.TXT"), unshared))},
        {Step::send(loopback::response(200, "OK", colder, unshared))},
        {Step::send(loopback::response(503, "Service Unavailable", "busy"))}});
    fs::path config = file(server.port(), 300);
    ASSERT_EQ(once(config).exitCode, 0);
    ASSERT_EQ(once(config).exitCode, 0);
    HostRun failed = once(config);
    // Three connections show that max-age=0 overrides the 300 seconds of share; otherwise the
    // later runs would not have reached the server.
    EXPECT_EQ(server.connections(), 3);
    EXPECT_NE(failed.out.find("-10C"), std::string::npos) << "the newer values were kept\n" << failed.out;
}

// A 200 that the module cannot read (a captive portal's page) is kept by
// the cache like any 200; once it failed, the next one-shot run (or the
// other bar) asks the server instead of being answered the page again.
TEST_F(Kept, AReplyThatShowedNothingIsNotSharedOn) {
    const std::string portal = loopback::response(200, "OK", "<html><body>Sign in to the Wi-Fi</body></html>");
    loopback::Server server(std::vector<loopback::Script>{{Step::send(portal)}, {Step::send(Report())}});
    // The second run falls well within the 300 seconds, so without dropping the page it would be
    // given the page again.
    fs::path config = file(server.port(), 300);
    HostRun page = once(config, {"--format", "i3blocks"});
    EXPECT_NE(page.out.find("no data in the reply"), std::string::npos) << page.out;
    HostRun after = once(config, {"--format", "i3blocks"});
    EXPECT_EQ(after.exitCode, 0) << after.out << after.err;
    EXPECT_NE(after.out.find("-2C"), std::string::npos) << after.out;
    EXPECT_EQ(server.connections(), 2);
}

// Kept values in the user's language still read back to the module's
// words after a restart, before any download translated them again: the
// icon of "снег" is snow, not the cloud cover's.
TEST_F(Kept, KeptWordsOfAnotherLanguageStillGiveTheirIcon) {
    // Both runs use the same arguments, since a view is kept per settings and the second run must
    // find that of the first.
    const std::vector<std::string> args = {"--once", "--format", "i3blocks", "--template", "{icon} {Conditions}",
                                           "meteocast", "latitude=55.75", "longitude=37.62", "hours=0", "days=1"};
    std::vector<std::string> russian = env();
    // LANGUAGE selects the translation, while the UTF-8 locale lets the Cyrillic letters and the
    // icon be written.
    russian.insert(russian.end(), {"LANGUAGE=ru", "LC_ALL=C.UTF-8"});
    {
        loopback::Server server(
            {Step::send(loopback::response(200, "OK", loopback::fixture("meteocast/forecast.json")))});
        // A copy, so that the address of this server, gone at the end of the block, does not get
        // into the environment of the offline run.
        std::vector<std::string> online = russian;
        online.push_back("METEOCAST_HOST=127.0.0.1:" + std::to_string(server.port()));
        HostRun good = RunInfohost(args, online);
        ASSERT_EQ(good.exitCode, 0) << good.err;
        ASSERT_NE(good.out.find("\U0001F328 снег"), std::string::npos) << good.out;
    }
    russian.push_back("METEOCAST_HOST=127.0.0.1:" + std::to_string(loopback::unusedPort()));
    HostRun offline = RunInfohost(args, russian);
    // The translated stale mark proves that the words come from the kept view and not from a new
    // download.
    EXPECT_NE(offline.out.find("\U0001F328 снег (устарело"), std::string::npos) << offline.out;
}

} // namespace
