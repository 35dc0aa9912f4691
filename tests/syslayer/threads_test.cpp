// SysThreadCreate, SysThreadWait and SysSleep over libos2's threads.
#include <atomic>

#include <gtest/gtest.h>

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

} // namespace
