// SysLock with real threads: shared holders, a waiting exclusive holder,
// and the count that never goes below 0.
#include <atomic>
#include <chrono>
#include <future>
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
class Holder {
  public:
    Holder(SysLock *lock, bool exclusive) : lock_(lock), exclusive_(exclusive) {
        thread_ = std::thread([this] {
            exclusive_ ? SysLockExclusive(lock_) : SysLockShared(lock_);
            inside_ = true;
            leave_.get_future().wait();
            exclusive_ ? SysUnlockExclusive(lock_) : SysUnlockShared(lock_);
            left_ = true;
        });
    }
    ~Holder() {
        Leave();
        thread_.join();
    }
    bool Inside() const { return inside_; }
    bool Left() const { return left_; }
    // Bounded: false when the thread never got in.
    bool WaitInside() const { return Eventually([this] { return Inside(); }); }
    void Leave() {
        if (!told_) {
            told_ = true;
            leave_.set_value();
        }
    }

  private:
    SysLock *lock_;
    bool exclusive_;
    std::atomic<bool> inside_{false};
    std::atomic<bool> left_{false};
    std::promise<void> leave_;
    bool told_ = false;
    std::thread thread_;
};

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
        EXPECT_EQ(lock.users, 2u);
        Holder writer(&lock, true);
        std::this_thread::sleep_for(kStaysBlocked);
        EXPECT_FALSE(writer.Inside()) << "entered beside two shared holders";
        first.Leave();
        ASSERT_TRUE(Eventually([&] { return first.Left(); }));
        std::this_thread::sleep_for(kStaysBlocked);
        EXPECT_FALSE(writer.Inside()) << "entered beside one shared holder";
        second.Leave();
        EXPECT_TRUE(writer.WaitInside());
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
    EXPECT_EQ(SysUnlockShared(&lock), 0u);
    EXPECT_EQ(lock.users, 0u);
    EXPECT_EQ(SysEventWait(lock.event, 0), 1u) << "the event was not posted";
    SysEventReset(lock.event);
    EXPECT_EQ(SysLockShared(&lock), 0u);
    EXPECT_EQ(lock.users, 1u);
    EXPECT_EQ(SysUnlockShared(&lock), 0u);
    EXPECT_EQ(lock.users, 0u);
    EXPECT_EQ(SysLockExclusive(&lock), 0u) << "free again";
    EXPECT_EQ(SysUnlockExclusive(&lock), static_cast<uint32_t>(ERROR_ALREADY_POSTED))
        << "the post's own code: the shared unlock left the event posted";
}

TEST_F(Lock, ManyThreadsNeverOverlapAnExclusiveSection) {
    // Readers and writers at once: a writer must always be alone.
    std::atomic<int> readers{0}, writers{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (t % 3 == 0) {
                    SysLockExclusive(&lock);
                    if (++writers != 1 || readers != 0)
                        overlap = true;
                    --writers;
                    SysUnlockExclusive(&lock);
                } else {
                    SysLockShared(&lock);
                    ++readers;
                    if (writers != 0)
                        overlap = true;
                    --readers;
                    SysUnlockShared(&lock);
                }
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_FALSE(overlap);
    EXPECT_EQ(lock.users, 0u);
}

TEST(LockDestroyed, AnExclusiveRequestFailsInsteadOfSpinning) {
    SysLock lock{};
    ASSERT_EQ(SysLockCreate(&lock), 0u);
    SysLockShared(&lock);
    ASSERT_EQ(SysLockDestroy(&lock), 0u);
    auto tried = std::async(std::launch::async, [&] { return SysLockExclusive(&lock); });
    ASSERT_EQ(tried.wait_for(testwait::kHang), std::future_status::ready);
    EXPECT_EQ(tried.get(), static_cast<uint32_t>(ERROR_INVALID_HANDLE));
}

} // namespace
