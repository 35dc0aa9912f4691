// Event semaphores: manual reset, post counts, waits and time-outs, handles.
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "os2api.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a test waits for another thread before it calls that a hang.
constexpr auto kHang = std::chrono::seconds(10);

// Exercises the event semaphore calls through their return codes, with extra threads where a wait
// must block. Each test on this fixture starts with its own unnamed semaphore in the reset state,
// and TearDown closes it, checking that the handle is still valid. A test that closes sem itself
// must then set it to 0, or TearDown reports the second close as a failure. Waits that another
// call has to end run on detached threads through WaitElsewhere or TrackedWaitElsewhere, and their
// results come back as futures watched for at most kHang.
class EventSem : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(DosCreateEventSem(nullptr, &sem, 0, 0), NO_ERROR); }
    void TearDown() override {
        if (sem != 0) {
            EXPECT_EQ(DosCloseEventSem(sem), NO_ERROR);
        }
    }
    HEV sem = 0;
};

// poll(2) sees the descriptor readable exactly while the semaphore is
// posted, whether it was posted before or after the descriptor was made.
TEST_F(EventSem, DescriptorIsReadableWhilePosted) {
    // A time-out of 0 makes poll report the present state without blocking.
    auto readable = [](int fd) {
        pollfd entry{fd, POLLIN, 0};
        return poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
    };
    int fd = -1;
    ASSERT_EQ(DosQueryEventSemFd(sem, &fd), NO_ERROR);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(readable(fd)) << "created reset";
    ASSERT_EQ(DosPostEventSem(sem), NO_ERROR);
    EXPECT_TRUE(readable(fd));
    EXPECT_EQ(DosPostEventSem(sem), ERROR_ALREADY_POSTED);
    EXPECT_EQ(DosWaitEventSem(sem, 0), NO_ERROR);
    EXPECT_TRUE(readable(fd)) << "a wait does not reset";
    ASSERT_EQ(DosResetEventSem(sem, nullptr), NO_ERROR);
    EXPECT_FALSE(readable(fd)) << "one reset undoes every post";
    int again = -1;
    EXPECT_EQ(DosQueryEventSemFd(sem, &again), NO_ERROR);
    EXPECT_EQ(again, fd) << "one descriptor per semaphore";

    HEV posted = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &posted, 0, 1), NO_ERROR);
    int postedFd = -1;
    ASSERT_EQ(DosQueryEventSemFd(posted, &postedFd), NO_ERROR);
    EXPECT_TRUE(readable(postedFd)) << "created posted";
    EXPECT_EQ(DosCloseEventSem(posted), NO_ERROR);
    // The failed query is expected to overwrite the old descriptor with -1, so a caller is not
    // left with a stale number.
    EXPECT_EQ(DosQueryEventSemFd(posted, &postedFd), ERROR_INVALID_HANDLE);
    EXPECT_EQ(postedFd, -1);
    EXPECT_EQ(DosQueryEventSemFd(sem, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(EventSem, StaysPostedUntilReset) {
    EXPECT_EQ(DosWaitEventSem(sem, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
    ASSERT_EQ(DosPostEventSem(sem), NO_ERROR);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DosWaitEventSem(sem, SEM_IMMEDIATE_RETURN), NO_ERROR) << "poll " << i;
    EXPECT_EQ(DosWaitEventSem(sem, 100), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(sem, SEM_INDEFINITE_WAIT), NO_ERROR);
    ASSERT_EQ(DosResetEventSem(sem, nullptr), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(sem, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
}

TEST_F(EventSem, CountsPostsSinceTheLastReset) {
    EXPECT_EQ(DosPostEventSem(sem), NO_ERROR);
    // A post on an already posted semaphore returns ERROR_ALREADY_POSTED but still counts, so one
    // plain and two such posts make the 3 read below.
    EXPECT_EQ(DosPostEventSem(sem), ERROR_ALREADY_POSTED);
    EXPECT_EQ(DosPostEventSem(sem), ERROR_ALREADY_POSTED);
    EXPECT_EQ(DosWaitEventSem(sem, SEM_IMMEDIATE_RETURN), NO_ERROR) << "still posted";
    uint32_t count = 0;
    EXPECT_EQ(DosResetEventSem(sem, &count), NO_ERROR);
    EXPECT_EQ(count, 3u);
    // Starting from 99 shows that the count is written, as 0, even when there was nothing to
    // reset.
    count = 99;
    EXPECT_EQ(DosResetEventSem(sem, &count), ERROR_ALREADY_RESET);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(DosPostEventSem(sem), NO_ERROR) << "posting again after the reset";
    EXPECT_EQ(DosResetEventSem(sem, &count), NO_ERROR);
    EXPECT_EQ(count, 1u);
}

TEST(EventSemCreate, InitialStateAndArguments) {
    HEV posted = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &posted, 0, 1), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(posted, SEM_IMMEDIATE_RETURN), NO_ERROR);
    EXPECT_EQ(DosPostEventSem(posted), ERROR_ALREADY_POSTED);
    EXPECT_EQ(DosCloseEventSem(posted), NO_ERROR);

    // A refused create must leave the handle alone, and 12345 makes a change visible.
    HEV handle = 12345;
    EXPECT_EQ(DosCreateEventSem("\\SEM32\\NAMED", &handle, 0, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(handle, 12345u);
    EXPECT_EQ(DosCreateEventSem(nullptr, nullptr, 0, 0), ERROR_INVALID_PARAMETER);
}

TEST(EventSemHandles, InvalidOnesAreRefusedByEveryCall) {
    HEV closed = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &closed, 0, 0), NO_ERROR);
    ASSERT_EQ(DosCloseEventSem(closed), NO_ERROR);
    // Zero, all ones, a small number, the closed handle with one bit flipped and the closed handle
    // itself: none belongs to a semaphore this test has open.
    for (HEV bad : {HEV{0}, HEV{0xFFFFFFFF}, HEV{1}, closed ^ 0x1000u, closed}) {
        SCOPED_TRACE(bad);
        uint32_t count = 7;
        EXPECT_EQ(DosPostEventSem(bad), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosResetEventSem(bad, &count), ERROR_INVALID_HANDLE);
        EXPECT_EQ(count, 7u);
        EXPECT_EQ(DosWaitEventSem(bad, SEM_IMMEDIATE_RETURN), ERROR_INVALID_HANDLE);
        // An invalid handle must be refused before any blocking, or this call would never return.
        EXPECT_EQ(DosWaitEventSem(bad, SEM_INDEFINITE_WAIT), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosCloseEventSem(bad), ERROR_INVALID_HANDLE);
    }
}

TEST(EventSemHandles, AreNotHandedOutAgainSoon) {
    // More cycles than the table has slots: every handle is new, none is 0
    // or 0xFFFFFFFF, and a stale one never reaches its slot's new semaphore.
    std::set<HEV> seen;
    HEV previous = 0;
    for (int i = 0; i < 10000; ++i) {
        HEV handle = 0;
        ASSERT_EQ(DosCreateEventSem(nullptr, &handle, 0, 0), NO_ERROR);
        ASSERT_NE(handle, 0u);
        ASSERT_NE(handle, 0xFFFFFFFFu);
        ASSERT_TRUE(seen.insert(handle).second) << "handle " << handle << " again after " << i;
        if (previous != 0) {
            // The previous handle is tried while the new semaphore is open, the moment when a
            // reused slot could be mistaken for the old one.
            ASSERT_EQ(DosPostEventSem(previous), ERROR_INVALID_HANDLE);
        }
        ASSERT_EQ(DosCloseEventSem(handle), NO_ERROR);
        previous = handle;
    }
}

TEST(EventSemHandles, RunningOutIsAnErrorNotACrash) {
    // The table holds a few thousand; past that a create fails cleanly, and
    // closing gives the room back.
    std::vector<HEV> created;
    APIRET last = NO_ERROR;
    // The bound ends the loop if creates never fail; last then stays NO_ERROR and the check below
    // fails.
    for (int i = 0; i < 10000 && last == NO_ERROR; ++i) {
        HEV handle = 0;
        last = DosCreateEventSem(nullptr, &handle, 0, 0);
        if (last == NO_ERROR)
            created.push_back(handle);
    }
    EXPECT_EQ(last, ERROR_TOO_MANY_HANDLES);
    EXPECT_GT(created.size(), 1000u);
    for (HEV handle : created)
        EXPECT_EQ(DosCloseEventSem(handle), NO_ERROR);
    HEV handle = 0;
    EXPECT_EQ(DosCreateEventSem(nullptr, &handle, 0, 0), NO_ERROR);
    EXPECT_EQ(DosCloseEventSem(handle), NO_ERROR);
}

TEST_F(EventSem, TimedWaitLastsAtLeastItsTimeOut) {
    // Only the lower bound is checked, as a busy machine can make a wait last longer.
    auto start = Clock::now();
    EXPECT_EQ(DosWaitEventSem(sem, 200), ERROR_TIMEOUT);
    EXPECT_GE(Clock::now() - start, milliseconds(200));
}

// A real handler is needed, since a signal set to SIG_IGN is discarded and interrupts no system
// call.
void IgnoreSignal(int) {}

TEST_F(EventSem, SignalsDoNotShortenAWait) {
    struct sigaction action{};
    action.sa_handler = IgnoreSignal; // no SA_RESTART: an interrupted wait must go on
    struct sigaction saved{};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
    // Taken outside the new thread, so that the signals go to the waiting thread and not to the
    // sender.
    pthread_t waiter = pthread_self();
    std::atomic<bool> done{false};
    std::thread interrupter([&] {
        while (!done) {
            pthread_kill(waiter, SIGUSR1);
            std::this_thread::sleep_for(milliseconds(20));
        }
    });
    auto start = Clock::now();
    APIRET result = DosWaitEventSem(sem, 300);
    auto waited = Clock::now() - start;
    done = true;
    // The sender must be finished before the old action returns, because a late SIGUSR1 under the
    // default action would end the process.
    interrupter.join();
    sigaction(SIGUSR1, &saved, nullptr);
    EXPECT_EQ(result, ERROR_TIMEOUT);
    EXPECT_GE(waited, milliseconds(300));
}

// Waits on another thread; the future gives the wait's result. The thread
// is detached, so a wait that never ends fails its test instead of hanging
// it in the future's destructor.
std::future<APIRET> WaitElsewhere(HEV sem, uint32_t timeout) {
    // Handle and time-out are captured by value, as the thread can outlive this call.
    std::packaged_task<APIRET()> task([sem, timeout] { return DosWaitEventSem(sem, timeout); });
    std::future<APIRET> result = task.get_future();
    std::thread(std::move(task)).detach();
    return result;
}

TEST_F(EventSem, PostWakesEveryWaiter) {
    std::vector<std::future<APIRET>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(WaitElsewhere(sem, SEM_INDEFINITE_WAIT));
    // One timed waiter joins the three indefinite ones; its 60 s exceed kHang, so its own time-out
    // cannot be what ends it within the test's patience.
    waiters.push_back(WaitElsewhere(sem, 60000));
    std::this_thread::sleep_for(milliseconds(50)); // let them block
    ASSERT_EQ(DosPostEventSem(sem), NO_ERROR);
    for (auto &waiter : waiters) {
        ASSERT_EQ(waiter.wait_for(kHang), std::future_status::ready) << "a waiter did not wake";
        EXPECT_EQ(waiter.get(), NO_ERROR);
    }
}

TEST_F(EventSem, ClosingReleasesAWaiterWithAnError) {
    std::future<APIRET> waiter = WaitElsewhere(sem, SEM_INDEFINITE_WAIT);
    std::this_thread::sleep_for(milliseconds(50));
    ASSERT_EQ(DosCloseEventSem(sem), NO_ERROR);
    HEV closed = sem;
    // Zeroed before the next ASSERT can leave the test, so TearDown does not close the handle
    // twice; the copy in closed serves the last check.
    sem = 0;
    ASSERT_EQ(waiter.wait_for(kHang), std::future_status::ready) << "the waiter did not wake";
    EXPECT_EQ(waiter.get(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosWaitEventSem(closed, SEM_IMMEDIATE_RETURN), ERROR_INVALID_HANDLE);
}

// A waiting thread whose kernel state can be read, so a test knows when
// its wait has really begun (a sleep alone is not enough on a busy machine).
struct TrackedWaiter {
    std::future<APIRET> result;
    pid_t tid = 0;
};

TrackedWaiter TrackedWaitElsewhere(HEV sem, uint32_t timeout) {
    std::promise<pid_t> started;
    std::future<pid_t> tid = started.get_future();
    std::packaged_task<APIRET()> task([sem, timeout, &started] {
        // /proc lists threads by kernel id, which pthread_self does not give. The id is sent
        // before the wait begins, so having it does not yet mean that the thread is blocked;
        // Sleeping settles that.
        started.set_value(static_cast<pid_t>(syscall(SYS_gettid)));
        return DosWaitEventSem(sem, timeout);
    });
    TrackedWaiter waiter{task.get_future(), 0};
    std::thread(std::move(task)).detach();
    waiter.tid = tid.get(); // before started goes out of scope
    return waiter;
}

// True once the thread sleeps in the kernel ("S" in /proc/.../stat).
bool Sleeping(pid_t tid) {
    // If the thread has gone, the file does not open, text stays empty and the answer is false.
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The thread name stands in parentheses and may itself hold spaces or ')', so the search runs
    // from the end: in "7 (a) b) S 1" the last ')' is at index 7 and the state at 9.
    std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

TEST_F(EventSem, APostReleasesTheWaitersEvenWhenAResetFollowsAtOnce) {
    std::vector<TrackedWaiter> tracked;
    for (int i = 0; i < 3; ++i)
        tracked.push_back(TrackedWaitElsewhere(sem, SEM_INDEFINITE_WAIT));
    for (const TrackedWaiter &waiter : tracked) {
        // Each waiter gets its own 10 s to fall asleep, and the post comes after all three have
        // been seen sleeping.
        auto giveUp = Clock::now() + kHang;
        while (!Sleeping(waiter.tid) && Clock::now() < giveUp)
            std::this_thread::sleep_for(milliseconds(1));
        ASSERT_TRUE(Sleeping(waiter.tid)) << "a waiter never began to wait";
    }
    std::vector<std::future<APIRET>> waiters;
    for (TrackedWaiter &waiter : tracked)
        waiters.push_back(std::move(waiter.result));
    // The reset can come before a woken thread runs again, so a wait that merely rechecked the
    // posted state would block once more. Every waiter must still report NO_ERROR, since it was
    // blocked when the post came.
    ASSERT_EQ(DosPostEventSem(sem), NO_ERROR);
    ASSERT_EQ(DosResetEventSem(sem, nullptr), NO_ERROR);
    for (auto &waiter : waiters) {
        ASSERT_EQ(waiter.wait_for(kHang), std::future_status::ready) << "a waiter missed the post";
        EXPECT_EQ(waiter.get(), NO_ERROR);
    }
}

TEST_F(EventSem, ResetAfterAPostLetsWaitsTimeOutAgain) {
    ASSERT_EQ(DosPostEventSem(sem), NO_ERROR);
    ASSERT_EQ(DosResetEventSem(sem, nullptr), NO_ERROR);
    // This wait begins after the reset, so the earlier post must not satisfy it: a post that has
    // been reset releases the waits already begun and no later ones.
    std::future<APIRET> waiter = WaitElsewhere(sem, 100);
    ASSERT_EQ(waiter.wait_for(kHang), std::future_status::ready);
    EXPECT_EQ(waiter.get(), ERROR_TIMEOUT);
}

} // namespace
