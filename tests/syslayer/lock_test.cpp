// SysLock with real threads: shared holders, a waiting exclusive holder,
// and the count that never goes below 0.
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "os2api.h"
#include "syslayer.h"
#include "wait_helpers.h"

namespace {

using testwait::Eventually;
using testwait::kStaysBlocked;

// A thread that takes the lock in one mode, says so, and leaves when told.
// Its state is shared with the thread, so a holder that never gets in is
// reported and left behind instead of hanging the test.
class Holder {
  public:
    Holder(SysLock *lock, bool exclusive) : state_(std::make_shared<State>()) {
        // The thread gets its own copy of the shared pointer, so the flags and the promise outlive
        // this object when the destructor has to detach. The future is taken here, before the
        // thread starts, because a promise hands it out only once.
        thread_ = std::thread([lock, exclusive, state = state_, leave = state_->leave.get_future()] {
            exclusive ? SysLockExclusive(lock) : SysLockShared(lock);
            // Set only after the lock call has returned. False can also mean that the thread has
            // not run yet, so tests pause for kStaysBlocked before they expect false.
            state->inside = true;
            leave.wait();
            exclusive ? SysUnlockExclusive(lock) : SysUnlockShared(lock);
            // Set after the unlock has returned, so a test that sees Left() knows the count has
            // already dropped.
            state->left = true;
        });
    }
    // Tells the thread to leave and waits for it up to kHang. A thread that is still blocked is
    // detached, since join would hang and destroying a joinable std::thread ends the process.
    ~Holder() {
        Leave();
        if (Eventually([this] { return Left(); })) {
            thread_.join();
        } else {
            ADD_FAILURE() << "a lock holder never left";
            thread_.detach();
        }
    }
    bool Inside() const { return state_->inside; }
    bool Left() const { return state_->left; }
    // Bounded: false when the thread never got in.
    bool WaitInside() const { return Eventually([this] { return Inside(); }); }
    void Leave() {
        // A second set_value on the same promise throws. Tests call Leave() themselves and the
        // destructor calls it again, so the flag makes repeats do nothing.
        if (!state_->told) {
            state_->told = true;
            state_->leave.set_value();
        }
    }

  private:
    struct State {
        std::atomic<bool> inside{false};
        std::atomic<bool> left{false};
        std::promise<void> leave;
        bool told = false; // the test's thread only
    };
    std::shared_ptr<State> state_;
    std::thread thread_;
};

// Holders are locals of the test body, so they are destroyed, and their threads have normally
// left, before TearDown destroys the lock.
class Lock : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(SysLockCreate(&lock), 0u); }
    void TearDown() override { EXPECT_EQ(SysLockDestroy(&lock), 0u); }
    SysLock lock{};
};

TEST_F(Lock, ExclusiveWaitsForBothSharedHolders) {
    {
        Holder first(&lock, false), second(&lock, false);
        ASSERT_TRUE(first.WaitInside());
        ASSERT_TRUE(second.WaitInside());
        // Shared holders are counted: two inside give 2, and the writer below may enter only when
        // this is back at 0.
        EXPECT_EQ(lock.users, 2u);
        Holder writer(&lock, true);
        std::this_thread::sleep_for(kStaysBlocked);
        EXPECT_FALSE(writer.Inside()) << "entered beside two shared holders";
        first.Leave();
        // The pause that follows must start after the first unlock is complete, otherwise it would
        // prove nothing about one remaining holder.
        ASSERT_TRUE(Eventually([&] { return first.Left(); }));
        std::this_thread::sleep_for(kStaysBlocked);
        EXPECT_FALSE(writer.Inside()) << "entered beside one shared holder";
        second.Leave();
        EXPECT_TRUE(writer.WaitInside());
        // Asked from the test's own thread, which does not own the mutex, with a time-out of 0 so
        // that the check cannot block.
        EXPECT_EQ(DosRequestMutexSem(lock.mutex, 0), ERROR_TIMEOUT) << "the exclusive holder keeps the mutex";
    }
    EXPECT_EQ(lock.users, 0u);
}

TEST_F(Lock, ASharedHolderEntersWhileExclusiveWaitsAndProlongsTheWait) {
    Holder first(&lock, false);
    ASSERT_TRUE(first.WaitInside());
    Holder writer(&lock, true);
    std::this_thread::sleep_for(kStaysBlocked);
    ASSERT_FALSE(writer.Inside());
    // Enters while first is still inside, so the count goes from 1 to 2. When first leaves it
    // falls to 1, not 0, and the writer has to go on waiting.
    Holder late(&lock, false);
    EXPECT_TRUE(late.WaitInside()) << "a waiting exclusive holder kept a shared one out";
    first.Leave();
    ASSERT_TRUE(Eventually([&] { return first.Left(); }));
    std::this_thread::sleep_for(kStaysBlocked);
    EXPECT_FALSE(writer.Inside()) << "entered while the late shared holder is inside";
    late.Leave();
    EXPECT_TRUE(writer.WaitInside());
}

TEST_F(Lock, SharedWaitsForTheExclusiveHolder) {
    Holder writer(&lock, true);
    ASSERT_TRUE(writer.WaitInside());
    Holder reader(&lock, false);
    std::this_thread::sleep_for(kStaysBlocked);
    EXPECT_FALSE(reader.Inside()) << "entered during the exclusive section";
    writer.Leave();
    EXPECT_TRUE(reader.WaitInside());
}

TEST_F(Lock, UnlockSharedAtZeroStaysAtZeroAndPosts) {
    // Unlocked without a lock before it: the count is 0 and must not wrap round to a huge unsigned
    // value, which would keep exclusive holders out.
    EXPECT_EQ(SysUnlockShared(&lock), 0u);
    EXPECT_EQ(lock.users, 0u);
    EXPECT_EQ(SysEventWait(lock.event, 0), 1u) << "the event was not posted";
    SysEventReset(lock.event);
    // A normal round after the extra unlock, 0 to 1 to 0, shows that the count was not left off by
    // one. Its unlock posts the event again, which the exclusive unlock below then finds posted.
    EXPECT_EQ(SysLockShared(&lock), 0u);
    EXPECT_EQ(lock.users, 1u);
    EXPECT_EQ(SysUnlockShared(&lock), 0u);
    EXPECT_EQ(lock.users, 0u);
    EXPECT_EQ(SysLockExclusive(&lock), 0u) << "free again";
    EXPECT_EQ(SysUnlockExclusive(&lock), static_cast<uint32_t>(ERROR_ALREADY_POSTED))
        << "the post's own code: the shared unlock left the event posted";
}

TEST(LockUnderLoad, ExclusiveSectionsNeverOverlap) {
    // Readers and writers at once: a writer must always be alone. The
    // threads are detached and share what they use, so a lock that loses a
    // wake-up or a count fails the test instead of hanging it.
    struct Shared {
        SysLock lock{};
        std::atomic<int> readers{0}, writers{0}, finished{0};
        std::atomic<bool> overlap{false};
    };
    auto shared = std::make_shared<Shared>();
    ASSERT_EQ(SysLockCreate(&shared->lock), 0u);
    constexpr int kThreads = 6;
    // t % 3 == 0 makes threads 0 and 3 writers and the other four readers.
    for (int t = 0; t < kThreads; ++t)
        std::thread([shared, writer = t % 3 == 0] {
            SysLock *lock = &shared->lock;
            for (int i = 0; i < 200; ++i) {
                if (writer) {
                    SysLockExclusive(lock);
                    // The writer counts itself before it looks at the readers, and the readers do
                    // the same in reverse. If two threads overlap, whichever increments second
                    // sees the other, so at least one of them reports it.
                    if (++shared->writers != 1 || shared->readers != 0)
                        shared->overlap = true;
                    --shared->writers;
                    SysUnlockExclusive(lock);
                } else {
                    SysLockShared(lock);
                    ++shared->readers;
                    if (shared->writers != 0)
                        shared->overlap = true;
                    --shared->readers;
                    SysUnlockShared(lock);
                }
            }
            // Counted after the thread's last unlock, so once all six are in, nobody uses the lock
            // while it is read and destroyed below.
            ++shared->finished;
        }).detach();
    ASSERT_TRUE(Eventually([&] { return shared->finished == kThreads; })) << "a thread never got the lock";
    EXPECT_FALSE(shared->overlap);
    EXPECT_EQ(shared->lock.users, 0u);
    EXPECT_EQ(SysLockDestroy(&shared->lock), 0u);
}

TEST(LockDestroyed, AnExclusiveRequestFailsInsteadOfSpinning) {
    SysLock lock{};
    ASSERT_EQ(SysLockCreate(&lock), 0u);
    // Never unlocked, so the count stays at 1. An exclusive request that ignored failing calls
    // would loop, waiting for a 0 that cannot come.
    SysLockShared(&lock);
    ASSERT_EQ(SysLockDestroy(&lock), 0u);
    auto tried = std::async(std::launch::async, [&] { return SysLockExclusive(&lock); });
    ASSERT_EQ(tried.wait_for(testwait::kHang), std::future_status::ready);
    EXPECT_EQ(tried.get(), static_cast<uint32_t>(ERROR_INVALID_HANDLE));
}

} // namespace
