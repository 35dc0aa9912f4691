// DosCreateThread and the mutex requests when memory runs out. This binary replaces the global
// allocator with one that can fail the n-th allocation of the calling
// thread; libos2 allocates through it, as every library of the process does.
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "os2api.h"

namespace {

thread_local long gFailAt = 0; // 0: no failure; n: the n-th allocation from now fails
thread_local long gAllocations = 0;

void FailAllocation(long n) {
    gAllocations = 0;
    gFailAt = n;
}

void End(uintptr_t) {}

} // namespace

void *operator new(std::size_t size) {
    if (gFailAt != 0 && ++gAllocations == gFailAt)
        throw std::bad_alloc();
    if (void *block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}
void operator delete(void *block) noexcept { std::free(block); }
void operator delete(void *block, std::size_t) noexcept { std::free(block); }

namespace {

// Every allocation of a start fails in turn, until a start makes no more;
// after each failure the identifier names no thread (a wait on it does not
// block), and records are not left behind: the sweep runs more often than
// the table has room for threads, and a start still succeeds after it.
TEST(DosCreateThreadMemory, AFailedStartLeavesNoThreadRecord) {
    constexpr int kSweeps = 4200; // the table holds 4095 threads
    long failing = 0;
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        for (long n = 1;; ++n) {
            TID tid = 0;
            FailAllocation(n);
            APIRET rc = DosCreateThread(&tid, End, 0, STACK_COMMITTED, 32768);
            FailAllocation(0);
            if (rc == NO_ERROR) {
                ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
                if (sweep == 0)
                    failing = n - 1;
                break;
            }
            ASSERT_EQ(rc, static_cast<APIRET>(ERROR_NOT_ENOUGH_MEMORY)) << "allocation " << n;
            ASSERT_EQ(DosWaitThread(&tid, DCWW_NOWAIT), static_cast<APIRET>(ERROR_INVALID_THREADID))
                << "allocation " << n << " failed, yet identifier " << tid << " names a thread that never runs";
        }
    }
    EXPECT_GT(failing, 0) << "no allocation of a start was made to fail";
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, End, 0, STACK_COMMITTED, 32768), NO_ERROR);
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
}

// A thread that cannot note that it owns a mutex does not take it: the
// request fails with 8 and the mutex stays free for others; one whose first
// request succeeds after that gives it up at its end, as any owner does.
TEST(DosRequestMutexSemMemory, AMutexThatCannotBeNotedIsNotTaken) {
    HMTX mutex = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &mutex, 0, 0), NO_ERROR);
    SEMRECORD record = {mutex, 7};
    HMUX mux = 0;
    ASSERT_EQ(DosCreateMuxWaitSem(nullptr, &mux, 1, &record, DCMW_WAIT_ALL), NO_ERROR);
    APIRET request = 0, all = 0;
    std::thread([&] {
        FailAllocation(1);
        request = DosRequestMutexSem(mutex, 0);
        FailAllocation(1);
        all = DosWaitMuxWaitSem(mux, 0, nullptr);
        FailAllocation(0);
    }).join();
    EXPECT_EQ(request, static_cast<APIRET>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(all, static_cast<APIRET>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(DosRequestMutexSem(mutex, 0), NO_ERROR) << "left owned by the thread that failed";
    EXPECT_EQ(DosReleaseMutexSem(mutex), NO_ERROR);

    std::thread([&] { request = DosRequestMutexSem(mutex, 0); }).join(); // ends owning it
    EXPECT_EQ(request, NO_ERROR);
    EXPECT_EQ(DosRequestMutexSem(mutex, 0), static_cast<APIRET>(ERROR_SEM_OWNER_DIED));
    EXPECT_EQ(DosReleaseMutexSem(mutex), NO_ERROR);
    EXPECT_EQ(DosCloseMuxWaitSem(mux), NO_ERROR);
    EXPECT_EQ(DosCloseMutexSem(mutex), NO_ERROR);
}

} // namespace
