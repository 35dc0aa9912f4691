// SysMsCount and SysEventWait over libos2.
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "os2api.h"
#include "syslayer.h"

namespace {

using std::chrono::milliseconds;

// Checks the event semaphore wait and the millisecond counter against real time and real threads.
// The fixture gives each test its own event, created reset, and the tests post, reset or wait on
// that handle. The wait answers 1 when the event is posted and 0 for a time-out or a bad handle.
// The counter tests need no fixture; they compare readings by subtraction.
class SysEvent : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(DosCreateEventSem(nullptr, &sem, 0, 0), NO_ERROR); }
    void TearDown() override { DosCloseEventSem(sem); }
    HEV sem = 0;
};

TEST_F(SysEvent, PollAnswersOneUntilReset) {
    EXPECT_EQ(SysEventWait(sem, 0), 0u);
    ASSERT_EQ(DosPostEventSem(sem), NO_ERROR);
    // One poll would not do: a wait that reset the event would answer 1 for poll 0 and 0 for poll
    // 1.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(SysEventWait(sem, 0), 1u) << "poll " << i << ": a wait must not reset";
    ASSERT_EQ(DosResetEventSem(sem, nullptr), NO_ERROR);
    EXPECT_EQ(SysEventWait(sem, 0), 0u);
}

TEST_F(SysEvent, InvalidHandlesAnswerZero) {
    EXPECT_EQ(SysEventWait(0, 0), 0u);
    EXPECT_EQ(SysEventWait(0xFFFFFFFF, SEM_INDEFINITE_WAIT), 0u);
    HEV closed = 0;
    // Created posted (last argument 1), so the 0 below can only come from the handle being closed.
    ASSERT_EQ(DosCreateEventSem(nullptr, &closed, 0, 1), NO_ERROR);
    ASSERT_EQ(DosCloseEventSem(closed), NO_ERROR);
    EXPECT_EQ(SysEventWait(closed, 0), 0u) << "a closed semaphore, even one left posted";
}

TEST_F(SysEvent, TimedWaitReturnsAfterItsTimeOut) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SysEventWait(sem, 150), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(150));
}

TEST_F(SysEvent, PostFromAnotherThreadEndsAnIndefiniteWait) {
    // A detached waiter: a wait that never ends fails the test, not hangs it.
    std::packaged_task<uint32_t()> wait([handle = sem] { return SysEventWait(handle, SEM_INDEFINITE_WAIT); });
    std::future<uint32_t> waiter = wait.get_future();
    std::thread(std::move(wait)).detach();
    // Lets the waiter block first. If it starts late the answer is still 1, because a posted event
    // stays posted.
    std::this_thread::sleep_for(milliseconds(50));
    std::thread poster([this] { DosPostEventSem(sem); });
    poster.join();
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the wait did not end";
    EXPECT_EQ(waiter.get(), 1u);
}

TEST(SysMsCount, PassesTheResultAndNeverGoesBack) {
    uint32_t previous = 0;
    ASSERT_EQ(SysMsCount(&previous), 0u);
    for (int i = 0; i < 1000; ++i) {
        uint32_t now = 0;
        ASSERT_EQ(SysMsCount(&now), 0u);
        // Unsigned difference: correct across a wrap-around too.
        ASSERT_LT(static_cast<uint32_t>(now - previous), 1000u) << previous << " then " << now;
        previous = now;
    }
}

TEST(SysMsCount, CountsMilliseconds) {
    uint32_t before = 0, after = 0;
    SysMsCount(&before);
    std::this_thread::sleep_for(milliseconds(100));
    SysMsCount(&after);
    // Holds even if both readings are cut to whole milliseconds: 5.9 and 105.9 give 5 and 105.
    EXPECT_GE(static_cast<uint32_t>(after - before), 100u);
}

} // namespace
