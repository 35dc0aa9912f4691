// The threads of infohost's run where they meet: workers and the writer
// busy at once (instances that succeed, fail and are re-created every few
// hundred milliseconds, SIGUSR1 refreshes, rounds every second), a writer
// blocked on a full pipe, a worker left inside a download deaf to the
// cancel. Labelled "threads": under make test-tsan the program itself runs
// with ThreadSanitizer, which reports any race on its standard error.
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "host_test_util.h"
#include "wait_helpers.h"

namespace {

using namespace hosttest;

class RunThreads : public Scratch {
  protected:
    fs::path ready() const { return dir / "ready"; }
    bool waitForReady() const {
        return testwait::Eventually([this] { return fs::exists(ready()); });
    }
};

TEST_F(RunThreads, WorkersRetriesRefreshesAndTheWriterTogether) {
    const char *scripts[] = {"ok", "error", "ok,error", "nothing,ok", "empty", "error,ok"};
    std::string text;
    int n = 0;
    for (const char *script : scripts)
        text += "[i" + std::to_string(n++) + "]\nmodule = " FAKE_FEED "\ntest.value = 1\ntest.script = " + script +
                "\n\n";
    std::vector<std::string> environment = env();
    environment.push_back("INFOHOST_TEST_RETRY_SECOND_MS=20"); // a retry after 0.3 s
    HostProcess host({"--interval", "1", "--format", "json", "--config", config(text).string()}, environment);
    ASSERT_TRUE(host.readUntil("\"instance\":\"i5\"")) << host.output();
    for (int i = 0; i < 6; ++i) {
        host.signal(SIGUSR1);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        while (std::chrono::steady_clock::now() < until)
            host.readSome(50);
    }
    host.signal(SIGTERM);
    HostRun run = host.finish(30000);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("ThreadSanitizer"), std::string::npos) << run.err;
    std::string calls = ReadFile(trace());
    std::size_t inits = 0;
    for (std::size_t at = calls.find("Init\n"); at != std::string::npos; at = calls.find("Init\n", at + 1))
        ++inits;
    EXPECT_GT(inits, 2u * std::size(scripts)) << "instances were re-created on the workers";
}

// Toggles from the control socket and from i3bar's right clicks while the
// workers publish, retry and refresh: the board's one lock serves them all.
TEST_F(RunThreads, TogglesMeetTheWorkersAndTheWriter) {
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += "[t" + std::to_string(i) + "]\nmodule = " FAKE_FEED "\ntest.value = " + std::to_string(i) +
                "\ntest.script = ok,error\ntemplate = V{Value}\ntemplate-alt = A{Value}\n\n";
    std::vector<std::string> environment = env();
    environment.push_back("INFOHOST_TEST_RETRY_SECOND_MS=20");
    HostProcess host({"--interval", "1", "--format", "i3bar", "--config", config(text).string()}, environment,
                     ErrorPipe::Empty, InputPipe::Written);
    ASSERT_TRUE(host.readUntil("\"instance\":\"t2\"")) << host.output();
    ASSERT_TRUE(host.writeInput("[\n"));
    for (int round = 0; round < 8; ++round) {
        std::string name = "t" + std::to_string(round % 3);
        host.writeInput(std::string(round == 0 ? "" : ",") + "{\"name\":\"infohost\",\"instance\":\"" + name +
                        "\",\"button\":3}\n");
        EXPECT_EQ(RunInfohost({"toggle", "t" + std::to_string((round + 1) % 3)}, environment).exitCode, 0);
        host.signal(SIGUSR1);
        host.readSome(100);
    }
    host.signal(SIGTERM);
    HostRun run = host.finish(30000);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("ThreadSanitizer"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("\"short_text\":\"A"), std::string::npos) << run.out;
}

// Forty instances with news every second and a reader that reads nothing:
// the writer blocks on the full pipe; SIGTERM still ends infohost.
TEST_F(RunThreads, ASignalEndsTheRunWhileTheOutputPipeIsFull) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "[i" + std::to_string(i) + "]\nmodule = " FAKE_FEED "\ntest.value = " + std::to_string(i) + "\n\n";
    HostProcess host({"--interval", "1", "--format", "json", "--config", config(text).string()}, env());
    ASSERT_TRUE(testwait::Eventually([&] { return host.unreadOutput() >= 60000; }))
        << "the pipe never filled: " << host.unreadOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the next rounds block the writer
    host.signal(SIGTERM);
    EXPECT_TRUE(host.exitsWithin(10000)) << "a blocked write held up the end";
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("ThreadSanitizer"), std::string::npos) << run.err;
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

// A signal while a download ignores the cancel: infohost ends anyway,
// without Done for that instance (and without DoneModule for its module).
TEST_F(RunThreads, ASignalEndsTheRunWhileADownloadIsDeafToIt) {
    HostProcess host({"--format", "json", FAKE_FEED, "test.value=1", "test.stall=30000",
                      "test.ready=" + ready().string()},
                     env());
    ASSERT_TRUE(waitForReady());
    host.signal(SIGTERM);
    EXPECT_TRUE(host.exitsWithin(10000)) << "waited for the stalled Update";
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("ThreadSanitizer"), std::string::npos) << run.err; // _exit keeps its status 0
    EXPECT_EQ(ReadFile(trace()), "InitModule\nInit\nUpdate\n");
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

} // namespace
