// Threads: start, parameter, waiting for the end, sleeping.
#include <atomic>
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "os2api.h"
#include "wait_helpers.h"

namespace {

// What a test thread works on: it adds its parameter's step and then
// waits for the event, so a test decides when it ends.
struct Work {
    // Atomic because the started thread adds to it while the test reads it.
    std::atomic<int> value{0};
    // The thread stays blocked until this is posted.
    HEV finish = 0;
};

// The parameter carries the address of a Work, which must outlive the thread because the event
// handle is read from it after the count is raised.
void AddAndWait(uintptr_t parameter) {
    Work *work = reinterpret_cast<Work *>(parameter);
    work->value += 1;
    DosWaitEventSem(work->finish, SEM_INDEFINITE_WAIT);
}

class Threads : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(DosCreateEventSem(nullptr, &work.finish, 0, 0), NO_ERROR); }
    void TearDown() override { DosCloseEventSem(work.finish); }
    Work work;
};

TEST_F(Threads, RunWithTheirParameterAndAreWaitedFor) {
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, AddAndWait, reinterpret_cast<uintptr_t>(&work), STACK_COMMITTED, 32768),
              NO_ERROR);
    EXPECT_NE(tid, 0u);
    EXPECT_TRUE(testwait::Eventually([&] { return work.value == 1; })) << "the thread did not run";
    // Certain to be still running: the thread has counted but cannot pass its event before the
    // post below.
    EXPECT_EQ(DosWaitThread(&tid, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
    DosPostEventSem(work.finish);
    // The blocking wait runs on a helper thread, so the test can put a limit on how long it takes.
    auto waited = std::async(std::launch::async, [&tid] { return DosWaitThread(&tid, DCWW_WAIT); });
    ASSERT_EQ(waited.wait_for(testwait::kHang), std::future_status::ready);
    EXPECT_EQ(waited.get(), NO_ERROR);
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), ERROR_INVALID_THREADID) << "already seen to end";
}

TEST_F(Threads, AThreadThatEndedBeforeTheWaitIsStillWaitedFor) {
    // Posted before the start, so the thread runs straight through its own wait and can end before
    // anyone asks for it.
    DosPostEventSem(work.finish);
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, AddAndWait, reinterpret_cast<uintptr_t>(&work), CREATE_READY, 4096), NO_ERROR);
    // Polls without blocking until the thread is no longer reported as running.
    EXPECT_TRUE(testwait::Eventually([&] { return DosWaitThread(&tid, DCWW_NOWAIT) != ERROR_THREAD_NOT_TERMINATED; }));
    EXPECT_EQ(work.value, 1);
}

TEST_F(Threads, BadArgumentsStartNothing) {
    TID tid = 0;
    const uintptr_t parameter = reinterpret_cast<uintptr_t>(&work);
    EXPECT_EQ(DosCreateThread(nullptr, AddAndWait, parameter, 0, 32768), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosCreateThread(&tid, nullptr, parameter, 0, 32768), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosCreateThread(&tid, AddAndWait, parameter, CREATE_SUSPENDED, 32768), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosCreateThread(&tid, AddAndWait, parameter, 0, 0), ERROR_INVALID_PARAMETER);
    // Shows that none of the four refused calls ran the function, which would have raised the
    // value.
    EXPECT_EQ(work.value, 0);
    // Even a blocking wait must return at once for an identifier that names no thread.
    for (TID bad : {TID{0}, TID{0xFFFFFFFF}, TID{4000}})
        EXPECT_EQ(DosWaitThread(&bad, DCWW_WAIT), ERROR_INVALID_THREADID) << bad;
    EXPECT_EQ(DosWaitThread(nullptr, DCWW_WAIT), ERROR_INVALID_PARAMETER);
    // 7 is not an accepted wait option.
    EXPECT_EQ(DosWaitThread(&tid, 7), ERROR_INVALID_PARAMETER);
}

TEST(DosSleep, SleepsAtLeastItsTime) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DosSleep(50), NO_ERROR);
    // Only the lower bound is checked, since a busy system may wake the thread later. The steady
    // clock is not moved by changes of the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(DosSleep(0), NO_ERROR);
}

} // namespace
