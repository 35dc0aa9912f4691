// A cancel while the name server never answers: the connection closes at
// once instead of waiting for libcurl's resolver thread to give up.
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "ecshttp.h"
#include "silent_resolver.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(SilentNameServer, ACancelDoesNotWaitForTheLookUp) {
    const char *why = "";
    if (!silentresolver::Usable(&why))
        GTEST_SKIP() << "no name server stub can be put in place: " << why;
    for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    setenv("no_proxy", "*", 1);
    HTTPClntSetTimeouts(60000, 60000); // no time-out of ours ends the look-up meanwhile

    // Should the close wait for the look-up after all, the look-up ends
    // after 10 s, so the test fails instead of hanging.
    std::promise<void> closed;
    std::thread watchdog([done = closed.get_future()] {
        done.wait_for(std::chrono::seconds(10));
        silentresolver::ReleaseLookUps();
    });

    const std::string url = std::string("http://") + silentresolver::kSilentName + "/forecast.xml";
    uint32_t connection = 0;
    ASSERT_EQ(HTTPClntOpen(url.c_str(), &connection, 33, FIELD_LIST_NONE), 0u);
    bool blocked = silentresolver::WaitForLookUp(std::chrono::seconds(10));
    // The cycle's loop meanwhile: idle waits, then the cancel closes.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(HTTPClntWait(connection, 1), static_cast<uint32_t>(HTTP_NOTHING_YET));
    auto cancelled = Clock::now();
    EXPECT_EQ(HTTPClntClose(connection), 0u);
    auto latency = Clock::now() - cancelled;
    closed.set_value();
    watchdog.join();

    ASSERT_TRUE(blocked) << "the look-up never reached the stub";
    EXPECT_LT(latency, std::chrono::seconds(2))
        << std::chrono::duration_cast<std::chrono::milliseconds>(latency).count() << " ms";
}

} // namespace
