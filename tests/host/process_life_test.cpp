// infohost's life as a process among others: signals at any moment (before
// the libraries start, while a configuration read blocks, two in a row),
// --once beside a reader that does not read or goes away, descriptors a bar
// leaks into it, a parent that is killed, and output only when it changed.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host_process.h"
#include "host_test_util.h"
#include "wait_helpers.h"

extern char **environ;

namespace {

using namespace hosttest;

class ProcessLife : public Scratch {
  protected:
    fs::path ready() const { return dir / "ready"; }
    bool waitForReady() const {
        return testwait::Eventually([this] { return fs::exists(ready()); });
    }
};

// A process that is gone or a zombie (its exit not yet collected by
// whoever adopted it).
bool Ended(pid_t pid) {
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    std::size_t close = stat.rfind(')');
    return stat.empty() || close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool EndsWithin(pid_t pid, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!Ended(pid)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Starts argv with env added, standard output to out, and keep open in the
// child under its own number without close-on-exec, as a careless bar does.
pid_t SpawnLeaking(const std::vector<std::string> &argv, const std::vector<std::string> &env, int out, int keep) {
    std::vector<std::string> ordered(env.begin(), env.end()); // the first of a name counts

    for (char **entry = environ; *entry != nullptr; ++entry)
        ordered.push_back(*entry);
    std::vector<std::string> args = argv;
    std::vector<char *> argp, envp;
    for (std::string &a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string &e : ordered)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, keep, 9); // dup2 clears close-on-exec
    pid_t pid = 0;
    if (posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The signals are blocked before any library's initialiser runs: the TLS
// libraries under libcurl take milliseconds to start, and a SIGUSR1 then
// (a bar restarting as it is sent) must not end infohost.
TEST_F(ProcessLife, SignalsAreBlockedBeforeTheLibrariesStart) {
    fs::path probe = dir / "probe";
    std::vector<std::string> environment = env();
    environment.push_back("LD_PRELOAD=" SIGNAL_PROBE);
    environment.push_back("SIGNAL_PROBE_FILE=" + probe.string());
    environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    HostRun run = RunInfohost({"--once", FAKE_FEED, "test.value=1"}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(probe), "blocked");
}

// The process's signal mask (its main thread's) blocks signal, or the
// process has ended.
bool BlocksOrEnded(pid_t pid, int signal) {
    std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
    std::size_t at = status.find("\nSigBlk:\t");
    if (at == std::string::npos)
        return true;
    unsigned long long mask = std::stoull(status.substr(at + 9, 16), nullptr, 16);
    return (mask >> (signal - 1)) & 1;
}

// SIGUSR1 over and over from the moment the program runs its own code
// (the loader's work before that is no code of infohost's) through the
// rest of a start and a one-shot run never ends it.
TEST_F(ProcessLife, SigusrOneThroughTheStartNeverEndsIt) {
    for (int i = 0; i < 50; ++i) {
        HostProcess host({"--once", FAKE_FEED, "test.value=1"}, env());
        while (!BlocksOrEnded(host.pid(), SIGUSR1))
            std::this_thread::yield();
        do
            host.signal(SIGUSR1);
        while (!host.exitsWithin(1));
        HostRun run = host.finish();
        ASSERT_EQ(run.exitCode, 0) << "run " << i << ": " << run.err;
    }
}

// A bar sends SIGUSR1 by name (pkill -USR1 -x infohost) at any moment,
// also while it starts infohost again: from the exec on, before the
// dynamic loader has run any of infohost's code. In a PID namespace of
// its own, so that the name reaches only the test's processes.
TEST_F(ProcessLife, SigusrOneByNameAsABarSendsItNeverEndsAStart) {
    pid_t probe = SpawnQuiet({"unshare", "--pid", "--fork", "--mount-proc", "true"}, {});
    if (probe == 0 || Wait(probe) != 0)
        GTEST_SKIP() << "needs a new PID namespace (unshare --pid --mount-proc as root); not available here";
    fs::path report = dir / "report";
    const std::string script = "(while :; do pkill -USR1 -x infohost; done) & sender=$!; lost=0; "
                               "for i in $(seq 50); do \"$0\" \"$@\" >/dev/null 2>&1 || lost=$((lost + 1)); done; "
                               "kill $sender; echo \"lost $lost of 50\" > " + report.string();
    pid_t runs = SpawnQuiet({"timeout", "120", "unshare", "--pid", "--fork", "--mount-proc", "sh", "-c", script,
                             INFOHOST_PATH, "--once", FAKE_FEED, "test.value=1"},
                            env());
    ASSERT_NE(runs, 0);
    EXPECT_EQ(Wait(runs), 0);
    EXPECT_EQ(ReadFile(report), "lost 0 of 50\n");
}

// A configuration read that blocks (a FIFO nobody writes) ends on every
// signal that ends a run.
class EndingSignal : public ProcessLife, public testing::WithParamInterface<int> {};

TEST_P(EndingSignal, EndsABlockedConfigurationRead) {
    fs::path fifo = dir / "config.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    HostProcess host({"--once", "--config", fifo.string()}, env());
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // into the open
    host.signal(GetParam());
    EXPECT_TRUE(host.exitsWithin(5000)) << "still blocked in the read";
    EXPECT_EQ(host.finish().exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const testing::TestParamInfo<int> &info) { return std::string(strsignal(info.param)).substr(0, 4); });

// A second ending signal of another kind while the first one's end is
// under way ends it at once, as asked: with 0, not as a failure.
TEST_F(ProcessLife, TwoDifferentEndingSignalsExitZero) {
    HostProcess host({"--format", "json", FAKE_FEED, "test.value=1", "test.stall=3000",
                      "test.ready=" + ready().string()},
                     env());
    ASSERT_TRUE(waitForReady());
    host.signal(SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    host.signal(SIGQUIT);
    ASSERT_TRUE(host.exitsWithin(5000));
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

// --once with more output than the pipe holds and a reader that never
// reads: a SIGTERM ends it with 0 all the same.
TEST_F(ProcessLife, OnceBlockedOnAFullPipeEndsOnSigterm) {
    std::string text;
    for (int i = 0; i < 100; ++i) // each line holds a field of 1000 bytes: past the pipe's 64 KiB
        text += "[i" + std::to_string(i) + "]\nmodule = " FAKE_FEED "\ntest.value = 1\n\n";
    HostProcess host({"--once", "--format", "json", "--config", config(text).string()}, env());
    int unread = 0;
    ASSERT_TRUE(testwait::Eventually([&] {
        int now = host.unreadOutput();
        bool still = now == unread && now > 0;
        unread = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return still;
    })) << "the output never filled the pipe";
    EXPECT_FALSE(host.exitsWithin(200)) << "expected to be blocked on the full pipe";
    host.signal(SIGTERM);
    EXPECT_TRUE(host.exitsWithin(5000)) << "a SIGTERM did not end a write to a full pipe";
    host.closeOutput();
    EXPECT_EQ(host.finish().exitCode, 0);
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

// --once notices its reader going away while a download still runs.
TEST_F(ProcessLife, OnceEndsWhenItsReaderGoesAway) {
    HostProcess host({"--once", FAKE_FEED, "test.value=1", "test.wait=1", "test.ready=" + ready().string()}, env());
    ASSERT_TRUE(waitForReady());
    host.closeOutput();
    EXPECT_TRUE(host.exitsWithin(5000)) << "the fake download lasts 30 s unless cancelled";
    EXPECT_EQ(host.finish().exitCode, 0);
    EXPECT_TRUE(ReadFile(trace()).ends_with("\nDone\nDoneModule\n")) << ReadFile(trace());
}

// A descriptor that the starting program left open is closed at the start.
TEST_F(ProcessLife, ADescriptorLeakedIntoItIsClosed) {
    int leaked[2];
    ASSERT_EQ(pipe2(leaked, O_CLOEXEC), 0);
    int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::vector<std::string> environment = env();
    pid_t pid = SpawnLeaking({INFOHOST_PATH, "--once", FAKE_FEED, "test.value=1", "test.wait=1",
                              "test.ready=" + ready().string()},
                             environment, out, leaked[0]);
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(waitForReady());
    struct stat pipeInfo{};
    fstat(leaked[0], &pipeInfo);
    std::vector<std::string> open;
    for (const auto &entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        struct stat info{};
        if (stat(entry.path().c_str(), &info) == 0 && info.st_ino == pipeInfo.st_ino && info.st_dev == pipeInfo.st_dev)
            open.push_back(entry.path().filename().string());
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out);
    close(leaked[0]);
    close(leaked[1]);
    EXPECT_TRUE(open.empty()) << "the leaked pipe is still open as descriptor " << open.front();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A bar that leaked its pipes into infohost and is then killed: infohost
// does not outlive it, also while another process (a sibling the bar
// leaked the pipe into) still holds the pipe's reading end.
class KilledParent : public ProcessLife, public testing::WithParamInterface<bool> {};

TEST_P(KilledParent, LeavesNoInfohost) {
    const bool siblingReads = GetParam();
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    fs::path pidFile = dir / "pid";
    pid_t bar = SpawnLeaking({"/bin/sh", "-c", "\"$@\" & echo $! > " + pidFile.string() + "; wait", "sh", INFOHOST_PATH,
                              "--format", "json", FAKE_FEED, "test.value=1"},
                             env(), output[1], output[0]);
    ASSERT_NE(bar, 0);
    close(output[1]);
    pid_t infohost = 0;
    ASSERT_TRUE(testwait::Eventually([&] {
        std::string text = ReadFile(pidFile);
        infohost = text.empty() || text.back() != '\n' ? 0 : std::stoi(text);
        return infohost != 0;
    }));
    char buffer[4096];
    ASSERT_GT(read(output[0], buffer, sizeof buffer), 0) << "no first output";
    if (!siblingReads)
        close(output[0]); // only the leaked copies read the pipe now
    kill(bar, SIGKILL);
    waitpid(bar, nullptr, 0);
    bool ended = EndsWithin(infohost, 3000);
    if (!ended)
        kill(infohost, SIGKILL);
    if (siblingReads)
        close(output[0]);
    EXPECT_TRUE(ended) << "infohost outlived the parent that was killed";
}

INSTANTIATE_TEST_SUITE_P(Readers, KilledParent, testing::Bool(), [](const testing::TestParamInfo<bool> &info) {
    return std::string(info.param ? "SiblingHoldsThePipe" : "PipeLeakedOnly");
});

// Written to a file (nohup, a redirection), infohost is meant to outlive
// the shell that started it.
TEST_F(ProcessLife, WritingToAFileItOutlivesItsParent) {
    fs::path pidFile = dir / "pid", output = dir / "output";
    pid_t shell = SpawnQuiet({"/bin/sh", "-c", "\"$@\" > " + output.string() + " & echo $! > " + pidFile.string(), "sh",
                              INFOHOST_PATH, "--format", "json", FAKE_FEED, "test.value=1"},
                             env());
    ASSERT_NE(shell, 0);
    Wait(shell);
    pid_t infohost = 0;
    ASSERT_TRUE(testwait::Eventually([&] {
        std::string text = ReadFile(pidFile);
        infohost = text.empty() || text.back() != '\n' ? 0 : std::stoi(text);
        return infohost != 0;
    }));
    bool ended = EndsWithin(infohost, 2500);
    kill(infohost, SIGTERM);
    EXPECT_FALSE(ended) << "ended with its parent although it writes to a file";
    EXPECT_TRUE(EndsWithin(infohost, 5000));
}

// How often the fake feed's trace shows an instance started.
std::size_t InitCount(const std::string &trace) {
    std::size_t n = 0;
    for (std::size_t at = trace.find("\nInit\n"); at != std::string::npos; at = trace.find("\nInit\n", at + 1))
        ++n;
    return n;
}

// A retry that fails as the last one did shows nothing new: no line.
TEST_F(ProcessLife, AnUnchangedStateIsNotWrittenAgain) {
    std::vector<std::string> environment = env();
    environment.push_back("INFOHOST_TEST_RETRY_SECOND_MS=20"); // retries after 0.3, 0.6, 1.2 s
    HostProcess host({"--format", "json", FAKE_FEED, "test.value=1", "test.script=error"}, environment);
    ASSERT_TRUE(host.readUntil("Host not found")) << host.output();
    auto inits = [&] { return InitCount(ReadFile(trace())); };
    ASSERT_TRUE(testwait::Eventually([&] { return inits() >= 3; })) << ReadFile(trace());
    host.readSome(300);
    host.signal(SIGTERM);
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out).size(), 1u) << run.out;
}

// A download that brings the same values again (SIGUSR1, a click, the
// next hourly one) shows nothing new in a bar: no line either (polybar
// shows the short text alone, here a value the fake feed keeps the same).
TEST_F(ProcessLife, TheSameValuesAgainAreNotWrittenAgain) {
    std::vector<std::string> environment = env();
    environment.push_back("INFOHOST_TEST_RETRY_SECOND_MS=20"); // refreshes at most every 0.3 s
    HostProcess host({"--format", "polybar", "--template", "{Value}", FAKE_FEED, "test.value=1"}, environment);
    ASSERT_TRUE(host.readUntil("\n")) << host.output();
    auto inits = [&] { return InitCount(ReadFile(trace())); };
    for (std::size_t asked = 2; asked <= 3; ++asked) {
        host.signal(SIGUSR1);
        ASSERT_TRUE(testwait::Eventually([&] { return inits() >= asked; })) << ReadFile(trace());
    }
    // The last refresh has ended (its mark gone again) before the end, so
    // that no download is cancelled under way.
    auto refreshed = [&] {
        host.readSome(50);
        const std::string &out = host.output();
        return out.find("(refreshing)") != std::string::npos && out.size() >= 2 &&
               out.compare(out.size() - 2, 2, "1\n") == 0 &&
               (out.size() == 2 || out[out.size() - 3] == '\n');
    };
    ASSERT_TRUE(testwait::Eventually(refreshed)) << host.output();
    host.readSome(300);
    host.signal(SIGTERM);
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A refresh shows its mark while it runs; the values it brings, the
    // same as before, add no line of their own.
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i] == "1" || lines[i] == "1 (refreshing)") << run.out;
        if (i > 0) {
            EXPECT_NE(lines[i], lines[i - 1]) << "the same line twice:\n" << run.out;
        }
    }
    EXPECT_LE(std::count(lines.begin(), lines.end(), std::string("1")), 3) << run.out;
}

// The program runs without malloc's per-thread caches (a thousand idle
// threads each kept one), unless the user tuned them: the first stage
// adds the tunable to what the user set, or leaves the user's alone. (The
// C library cuts the variable's text at its colons as it reads it, so the
// pieces are looked for one by one.)
struct TunablesCase {
    const char *given; // GLIBC_TUNABLES of the user, nullptr: unset
    std::vector<std::string> seen;
    const char *unseen;
};

class MallocTunables : public ProcessLife, public testing::WithParamInterface<TunablesCase> {};

TEST_P(MallocTunables, TheProgramRunsWithoutThreadCaches) {
    std::vector<std::string> environment = env();
    if (GetParam().given != nullptr)
        environment.push_back(std::string("GLIBC_TUNABLES=") + GetParam().given);
    HostProcess host({"--format", "json", FAKE_FEED, "test.value=1", "test.stall=3000",
                      "test.ready=" + ready().string()},
                     environment);
    ASSERT_TRUE(waitForReady());
    std::string variables = ReadFile("/proc/" + std::to_string(host.pid()) + "/environ");
    host.signal(SIGTERM);
    ASSERT_TRUE(host.exitsWithin(5000));
    for (const std::string &piece : GetParam().seen)
        EXPECT_NE(variables.find(piece), std::string::npos) << piece;
    EXPECT_EQ(variables.find(GetParam().unseen), std::string::npos) << GetParam().unseen;
}

INSTANTIATE_TEST_SUITE_P(
    Given, MallocTunables,
    testing::Values(TunablesCase{nullptr, {"GLIBC_TUNABLES=glibc.malloc.tcache_count=0"}, "tcache_count=5"},
                    TunablesCase{"glibc.malloc.arena_max=2",
                                 {"GLIBC_TUNABLES=glibc.malloc.arena_max=2", "glibc.malloc.tcache_count=0"},
                                 "tcache_count=5"},
                    TunablesCase{"glibc.malloc.tcache_count=5", {"GLIBC_TUNABLES=glibc.malloc.tcache_count=5"},
                                 "tcache_count=0"}));

} // namespace
