// The workers and the writer of infohost busy at once: instances that
// succeed, fail and are re-created every few hundred milliseconds, SIGUSR1
// refreshes, rounds every second, then SIGTERM. Labelled "threads": under
// make test-tsan the program itself runs with ThreadSanitizer, which
// reports any race on its standard error.
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "host_test_util.h"

namespace {

using namespace hosttest;

class RunThreads : public Scratch {};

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

} // namespace
