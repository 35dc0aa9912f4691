// SysThreadCreate, SysThreadWait and SysSleep over libos2's threads.
#include <atomic>

#include <gtest/gtest.h>

#include "os2api.h"
#include "syslayer.h"

namespace {

void Increment(uintptr_t parameter) { ++*reinterpret_cast<std::atomic<int> *>(parameter); }

TEST(SysThread, RunsAndIsWaitedFor) {
    std::atomic<int> runs{0};
    uint32_t tids[4] = {};
    for (uint32_t &tid : tids)
        ASSERT_EQ(SysThreadCreate(&tid, Increment, reinterpret_cast<uintptr_t>(&runs)), 0u);
    for (uint32_t &tid : tids)
        EXPECT_EQ(SysThreadWait(&tid), 0u);
    EXPECT_EQ(runs, 4) << "every thread ran before its wait ended";
    EXPECT_EQ(SysThreadWait(&tids[0]), static_cast<uint32_t>(ERROR_INVALID_THREADID));
    EXPECT_EQ(SysSleep(1), 0u);
}

void RequestAndEnd(uintptr_t mutex) { SysMutexRequest(static_cast<uint32_t>(mutex)); }

// A thread that ends owning a mutex has given it up by the time its wait
// returns: adding it to a mux-wait reports the dead owner, and closing it
// is not refused as busy. Many rounds, since the window is short.
TEST(SysThread, AnEndedOwnersMutexIsOwnerDiedWhenTheWaitReturns) {
    constexpr int kRounds = 500;
    uint32_t mux = 0;
    ASSERT_EQ(SysMuxCreate(&mux, 0, nullptr, 0), 0u);
    int late = 0;
    for (int round = 0; round < kRounds; ++round) {
        uint32_t mutex = 0;
        ASSERT_EQ(SysMutexCreate(&mutex), 0u);
        uint32_t tid = 0;
        ASSERT_EQ(SysThreadCreate(&tid, RequestAndEnd, mutex), 0u);
        ASSERT_EQ(SysThreadWait(&tid), 0u);
        SEMRECORD record{mutex, 1};
        uint32_t closed = 0;
        if (round % 2 == 0) {
            // The layer folds 105 into 1; the system's own answer is the proof.
            bool died = DosAddMuxWaitSem(mux, &record) == ERROR_SEM_OWNER_DIED && SysMuxAdd(mux, &record) == 1u;
            closed = SysMutexClose(mutex);
            late += died ? 0 : 1;
        } else {
            closed = SysMutexClose(mutex); // straight after the wait
        }
        late += closed == 0 ? 0 : 1;
    }
    EXPECT_EQ(late, 0) << "of " << kRounds << " rounds, a mutex was still owned after the wait";
    EXPECT_EQ(SysMuxClose(mux), 0u);
}

} // namespace
