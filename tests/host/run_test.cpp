// infohost over time, as a bar runs it: a service down at start and back
// later, one that never answers beside good ones, retries and SIGUSR1, a
// reader that goes away, signals with standard error closed or full, a
// private folder that vanishes, and the folder's lock across PID
// namespaces. (A full output pipe and a download deaf to the cancel are in
// threads_test.cpp, for ThreadSanitizer.)
#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host_process.h"
#include "host_test_util.h"
#include "loopback_server.h"
#include "wait_helpers.h"


namespace {

using namespace hosttest;
using nlohmann::json;

class Run : public Scratch {
  protected:
    // Retries after 15 s stand for 1.5 s here.
    std::vector<std::string> quickRetries() const {
        std::vector<std::string> environment = env();
        environment.push_back("INFOHOST_TEST_RETRY_SECOND_MS=100");
        return environment;
    }
    fs::path ready() const { return dir / "ready"; }
    bool waitForReady() const {
        return testwait::Eventually([this] { return fs::exists(ready()); });
    }
};

loopback::Script Report() {
    return {loopback::Step::send(loopback::response(200, "OK", loopback::fixture("host/forged.TXT")))};
}

// The status of instance name in the last json round of output that shows it.
std::string LastStatus(const std::string &output, const std::string &name) {
    std::string status = "(not shown)";
    for (const std::string &line : Lines(output)) {
        json object = json::parse(line, nullptr, false);
        if (!object.is_discarded() && object["instance"] == name)
            status = object["status"];
    }
    return status;
}

TEST_F(Run, AServiceDownAtStartIsAskedAgainUntilItAnswers) {
    uint16_t port = loopback::unusedPort();
    std::vector<std::string> environment = quickRetries();
    environment.push_back("OBSFEED_HOST=127.0.0.1:" + std::to_string(port));
    HostProcess host({"--format", "json", "obsfeed", "ICAO=KDEN"}, environment);
    ASSERT_TRUE(host.readUntil("\"status\":\"error\"")) << host.output();
    loopback::Server server{{Report()}, port}; // the network is up now
    ASSERT_TRUE(host.readUntil("\"status\":\"ok\"", 30000)) << "no retry reached the server: " << host.output();
    EXPECT_EQ(server.connections(), 1) << "one retry, then the module's own hourly schedule";
    host.signal(SIGTERM);
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

// How many times the fake module's Init ran.
int Inits(const fs::path &trace) {
    int count = 0;
    for (const std::string &line : Lines(ReadFile(trace)))
        count += line == "Init";
    return count;
}

// A service that keeps failing is asked again ever more rarely: retries
// after 15 s, 30 s, 1 min... (here tenths of that), each a new instance.
TEST_F(Run, RetriesComeEverMoreRarely) {
    std::vector<std::string> environment = env();
    environment.push_back("INFOHOST_TEST_RETRY_SECOND_MS=20"); // 0.3 s, 0.6 s, 1.2 s, 2.4 s
    HostProcess host({"--format", "json", FAKE_FEED, "test.value=1", "test.script=error"}, environment);
    ASSERT_TRUE(testwait::Eventually([&] { return Inits(trace()) >= 3; })) << ReadFile(trace());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    int inits = Inits(trace()); // at least 1.5 s in: a fixed 0.3 s pace would have made 6
    EXPECT_LE(inits, 4) << ReadFile(trace());
    host.signal(SIGTERM);
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(ReadFile(trace()).find("Init\nUpdate\nGetResult\nDone\nInit\nUpdate\n"), std::string::npos)
        << "Done, then Init, then the download: " << ReadFile(trace());
}

// SIGUSR1 over and over: one re-creation at once, the next only after the
// least gap (3 s here), however many signals came.
TEST_F(Run, RefreshesComeNoCloserThanTheLeastGap) {
    std::vector<std::string> environment = env();
    environment.push_back("INFOHOST_TEST_RETRY_SECOND_MS=200");
    HostProcess host({"--format", "json", FAKE_FEED, "test.value=1"}, environment);
    ASSERT_TRUE(host.readUntil("\"status\":\"ok\"")) << host.output();
    for (int i = 0; i < 5; ++i) {
        host.signal(SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(testwait::Eventually([&] { return Inits(trace()) == 2; })) << ReadFile(trace());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Inits(trace()), 2) << "a second re-creation within the gap";
    EXPECT_TRUE(testwait::Eventually([&] { return Inits(trace()) == 3; })) << "the refresh asked for within the gap";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Inits(trace()), 3);
    host.signal(SIGTERM);
    EXPECT_EQ(host.finish().exitCode, 0);
}

// A refresh that came too soon waits for the gap, and a regular round that
// brings data meanwhile (every second here) does not make it forgotten.
TEST_F(Run, ARefreshPutOffIsKeptThroughTheRoundsBetween) {
    std::vector<std::string> environment = env();
    environment.push_back("INFOHOST_TEST_RETRY_SECOND_MS=100");
    HostProcess host({"--format", "json", "--interval", "1", FAKE_FEED, "test.value=1"}, environment);
    ASSERT_TRUE(host.readUntil("\"status\":\"ok\"")) << host.output();
    host.signal(SIGUSR1);
    ASSERT_TRUE(testwait::Eventually([&] { return Inits(trace()) == 2; })) << ReadFile(trace());
    host.signal(SIGUSR1); // within the 1.5 s gap: put off
    EXPECT_TRUE(testwait::Eventually([&] { return Inits(trace()) == 3; })) << ReadFile(trace());
    host.signal(SIGTERM);
    EXPECT_EQ(host.finish().exitCode, 0);
}

// A refresh put off by the least gap is seen at once: the bar's text gains
// a mark until the refresh itself has run (a click takes the same way).
TEST_F(Run, ARefreshPutOffIsMarkedAtOnce) {
    std::vector<std::string> environment = env();
    environment.push_back("INFOHOST_TEST_RETRY_SECOND_MS=200"); // a gap of 3 s
    HostProcess host({"--format", "polybar", FAKE_FEED, "test.value=1"}, environment);
    ASSERT_TRUE(host.readUntil("\n")) << host.output();
    host.signal(SIGUSR1); // carried out at once
    ASSERT_TRUE(testwait::Eventually([&] { return Inits(trace()) == 2; })) << ReadFile(trace());
    host.readSome(300); // its output
    std::size_t seen = host.output().size();
    host.signal(SIGUSR1); // within the gap: put off
    EXPECT_TRUE(testwait::Eventually([&] {
        host.readSome(50);
        return host.output().find("(refreshing)", seen) != std::string::npos;
    })) << "no sign of the refresh: " << host.output().substr(seen);
    EXPECT_EQ(Inits(trace()), 2) << "not carried out yet";
    EXPECT_TRUE(testwait::Eventually([&] { return Inits(trace()) == 3; })) << "carried out when the gap allows";
    host.signal(SIGTERM);
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().find("(refreshing)"), std::string::npos) << "the mark goes once it ran: " << run.out;
}

// Three reports arrive while a fourth service holds its connection open
// without a word: the bar shows them at once, the silent one as waiting.
TEST_F(Run, AServiceThatNeverAnswersHoldsUpOnlyItsOwnInstance) {
    loopback::Server silent{{loopback::Step::pause(60000)}};
    loopback::Server reports{{Report()}};
    std::vector<std::string> environment = env();
    environment.push_back("SIXCAST_HOST=127.0.0.1:" + std::to_string(silent.port()));
    environment.push_back("OBSFEED_HOST=127.0.0.1:" + std::to_string(reports.port()));
    fs::path file = config("[moscow]\nmodule = sixcast\nrp5.id = 27612\n\n"
                           "[a]\nmodule = obsfeed\nICAO = UUEE\n\n[b]\nmodule = obsfeed\nICAO = KDEN\n\n"
                           "[c]\nmodule = obsfeed\nICAO = EGLL\n");
    HostProcess host({"--format", "json", "--config", file.string()}, environment);
    ASSERT_TRUE(host.readUntil("\"instance\":\"moscow\"", 10000)) << "no first output";
    ASSERT_TRUE(testwait::Eventually([&] {
        host.readSome(100);
        return LastStatus(host.output(), "c") == "ok" && LastStatus(host.output(), "a") == "ok" &&
               LastStatus(host.output(), "b") == "ok";
    })) << host.output();
    EXPECT_EQ(LastStatus(host.output(), "moscow"), "waiting");
    EXPECT_NE(host.output().find("waiting for the first download"), std::string::npos);
    EXPECT_EQ(silent.requests().size(), 1u);
    host.signal(SIGTERM);
    HostRun run = host.finish(10000);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LastStatus(run.out, "moscow"), "error") << "cancelled";
}

TEST_F(Run, SigusrOneAsksEveryInstanceAgain) {
    loopback::Server server{{Report()}};
    std::vector<std::string> environment = env();
    environment.push_back("OBSFEED_HOST=127.0.0.1:" + std::to_string(server.port()));
    HostProcess host({"--format", "json", "obsfeed", "ICAO=KDEN"}, environment);
    ASSERT_TRUE(host.readUntil("\"status\":\"ok\"")) << host.output();
    ASSERT_EQ(server.connections(), 1);
    host.signal(SIGUSR1);
    EXPECT_TRUE(testwait::Eventually([&] { return server.connections() == 2; }))
        << "an hourly module downloads again only when asked anew";
    host.signal(SIGTERM);
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("User defined signal"), std::string::npos) << run.err;
}

// A captive portal's page served with 200 after a good report: the last
// report's values stay, shown as stale.
TEST_F(Run, APortalPageAfterAGoodReportLeavesTheValuesStale) {
    loopback::Server server{std::vector<loopback::Script>{
        Report(), {loopback::Step::send(loopback::response(
                      200, "OK", "<html><head><title>Hotel WiFi</title></head>\n<body>\nPlease log in\n</body></html>\n"))}}};
    std::vector<std::string> environment = env();
    environment.push_back("OBSFEED_HOST=127.0.0.1:" + std::to_string(server.port()));
    HostProcess host({"--format", "json", "obsfeed", "ICAO=KDEN"}, environment);
    ASSERT_TRUE(host.readUntil("\"status\":\"ok\"")) << host.output();
    host.signal(SIGUSR1);
    ASSERT_TRUE(host.readUntil("\"status\":\"stale\"")) << host.output();
    json stale = JsonLines(host.output()).back();
    EXPECT_EQ(stale["error"], "no data in the reply");
    EXPECT_EQ(Value(FieldsOf(stale), "Updated"), "Dec 22, 2026 - 02:30 AM EST ") << stale.dump();
    host.signal(SIGTERM);
    EXPECT_EQ(host.finish().exitCode, 0);
}

// A bar that goes away while nothing changes (the only instance waits in
// its download): infohost notices the closed pipe itself.
TEST_F(Run, AReaderThatClosesEndsTheRunWhileNothingChanges) {
    HostProcess host({"--format", "json", FAKE_FEED, "test.value=1", "test.wait=1", "test.ready=" + ready().string()},
                     env());
    ASSERT_TRUE(waitForReady());
    ASSERT_TRUE(host.readUntil("waiting for the first download")) << host.output();
    host.closeOutput();
    EXPECT_TRUE(host.exitsWithin(10000)) << "the fake download lasts 30 s unless cancelled";
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(ReadFile(trace()).ends_with("\nDone\nDoneModule\n")) << ReadFile(trace());
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

// One signal with standard error closed or full: the message must neither
// raise a SIGPIPE (which counted as a second signal: exit 141) nor hold up
// the cancel. Twenty runs each, since the fault lay in an order of events.
class SignalWithErrorStream : public Run, public testing::WithParamInterface<ErrorPipe> {};

TEST_P(SignalWithErrorStream, EndsCleanly) {
    for (int i = 0; i < 20; ++i) {
        fs::remove(ready());
        HostProcess host({"--format", "json", FAKE_FEED, "test.value=1", "test.wait=1",
                          "test.ready=" + ready().string()},
                         env(), GetParam());
        ASSERT_TRUE(waitForReady());
        if (GetParam() == ErrorPipe::Empty)
            host.closeErrors();
        host.signal(SIGTERM);
        ASSERT_TRUE(host.exitsWithin(10000)) << "run " << i;
        HostRun run = host.finish();
        ASSERT_EQ(run.exitCode, 0) << "run " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, SignalWithErrorStream, testing::Values(ErrorPipe::Empty, ErrorPipe::Full),
                         [](const testing::TestParamInfo<ErrorPipe> &info) {
                             return std::string(info.param == ErrorPipe::Empty ? "Closed" : "Full");
                         });

int Wait(pid_t pid);

// The round number of the last json round of output.
int LastRound(const std::string &output) {
    int round = 0;
    for (const std::string &line : Lines(output)) {
        json object = json::parse(line, nullptr, false);
        if (!object.is_discarded() && object.contains("fields"))
            round = std::stoi(Value(FieldsOf(object), "Round"));
    }
    return round;
}

// The private folder comes back when it goes: at the same place when it
// was removed, under a new name when something else took its place (that
// is left as it is), and with the reason shown while it cannot be made.
TEST_F(Run, ThePrivateFolderHealsAndSaysWhyWhenItCannot) {
    fs::path runtime = dir / "run";
    fs::create_directory(runtime);
    std::vector<std::string> environment = quickRetries();
    for (std::string &entry : environment)
        if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0)
            entry = "XDG_RUNTIME_DIR=" + runtime.string();
    HostProcess host({"--interval", "1", "--format", "json", FAKE_FEED, "test.value=1"}, environment);
    ASSERT_TRUE(host.readUntil("\"status\":\"ok\"")) << host.output();
    auto folders = [&] {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(runtime))
            if (entry.path().filename().string().rfind("infohost-", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    };
    ASSERT_EQ(folders().size(), 1u);
    fs::path folder = runtime / folders().front();
    auto okAgain = [&] {
        int roundBefore = LastRound(host.output());
        return testwait::Eventually([&] {
            host.readSome(100);
            return LastStatus(host.output(), "fake_feed") == "ok" && LastRound(host.output()) > roundBefore;
        });
    };

    fs::remove_all(folder);
    ASSERT_TRUE(okAgain()) << host.output();
    EXPECT_TRUE(fs::is_directory(folder)) << "made again at the same place";

    fs::remove_all(folder);
    WriteFile(folder, "in the way");
    ASSERT_TRUE(okAgain()) << host.output();
    EXPECT_EQ(ReadFile(folder), "in the way") << "what took the folder's place is left alone";
    ASSERT_EQ(folders().size(), 2u) << "a folder under a new name beside it";

    fs::remove_all(runtime);
    std::string failure = "cannot create the temporary folder ";
    ASSERT_TRUE(host.readUntil("No such file or directory")) << host.output();
    EXPECT_NE(host.output().find(failure + runtime.string() + "/infohost-"), std::string::npos) << host.output();
    fs::create_directory(runtime);
    ASSERT_TRUE(okAgain()) << host.output();

    host.signal(SIGTERM);
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(folders().empty()) << folders().front();
}

// A start that fails while it makes its folder (here at the descriptor
// limit) leaves no half-made folder behind.
TEST_F(Run, AStartAtTheDescriptorLimitLeavesNoFolderBehind) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own checks need descriptors: at the limit they end the process themselves";
#endif
    for (int limit = 4; limit <= 12; ++limit) {
        pid_t pid = SpawnQuiet({"prlimit", "--nofile=" + std::to_string(limit), INFOHOST_PATH, "--once", FAKE_FEED,
                                "test.value=1"},
                               env());
        ASSERT_NE(pid, 0);
        Wait(pid);
        for (const auto &entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find("infohost-new-"), std::string::npos)
                << entry.path() << " left at a limit of " << limit;
        EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    }
}

// A child of parent, 0 when it has none.
pid_t ChildOf(pid_t parent) {
    for (const auto &entry : fs::directory_iterator("/proc")) {
        std::string stat = ReadFile(entry.path() / "stat");
        std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        pid_t ppid = 0;
        fields >> state >> ppid;
        if (ppid == parent)
            return static_cast<pid_t>(std::stol(entry.path().filename().string()));
    }
    return 0;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Two starts in PID namespaces of their own share the runtime folder: the
// second cannot see the first's process, yet must leave its folder alone.
TEST_F(Run, AStartInAnotherPidNamespaceLeavesALiveFolderAlone) {
    pid_t probe = SpawnQuiet({"unshare", "--pid", "--fork", "true"}, {});
    if (probe == 0 || Wait(probe) != 0)
        GTEST_SKIP() << "needs a new PID namespace (unshare --pid as root); not available here";
    std::vector<std::string> environment = env();
    // A few processes first, so the first infohost's PID in its namespace
    // is one that the second namespace does not have.
    pid_t first = SpawnQuiet({"unshare", "--pid", "--fork", "sh", "-c",
                         "for i in 1 2 3 4 5 6; do /bin/true; done; \"$0\" \"$@\"; exit $?", INFOHOST_PATH, FAKE_FEED,
                         "test.value=1", "test.wait=1", "test.ready=" + ready().string()},
                        environment);
    ASSERT_NE(first, 0);
    ASSERT_TRUE(waitForReady());
    ASSERT_EQ(leftovers().size(), 1u);
    fs::path folder = dir / leftovers().front();
    EXPECT_EQ(folder.filename().string().rfind("infohost-1-", 0), std::string::npos)
        << "the first one should not be PID 1 of its namespace: " << folder;
    pid_t second = SpawnQuiet({"unshare", "--pid", "--fork", INFOHOST_PATH, "--once", FAKE_FEED, "test.value=2"},
                         environment);
    ASSERT_NE(second, 0);
    EXPECT_EQ(Wait(second), 0);
    EXPECT_TRUE(fs::is_directory(folder)) << "the second start removed a live folder";
    pid_t shell = ChildOf(first); // unshare, then the shell, then infohost
    pid_t infohost = shell != 0 ? ChildOf(shell) : 0;
    ASSERT_NE(infohost, 0);
    kill(infohost, SIGTERM);
    EXPECT_EQ(Wait(first), 0);
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

} // namespace
