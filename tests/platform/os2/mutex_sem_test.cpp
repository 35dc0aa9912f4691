// Mutex semaphores: ownership, recursion, time-outs, closing.
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "os2api.h"
#include "wait_helpers.h"

namespace {

using testwait::Eventually;

// Checks that a mutex semaphore belongs to the thread that requested it. A fixture makes a fresh
// unowned mutex for each of its tests, and the test thread usually plays the owner while a second
// thread probes from outside. Since the owner may request again at will, whether the mutex is free
// can only be told from another thread, which is why so many checks go through RequestElsewhere.
// Requests have to be balanced by releases before the fixture closes the mutex, as closing an
// owned one is refused.
class MutexSem : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(DosCreateMutexSem(nullptr, &mutex, 0, 0), NO_ERROR); }
    void TearDown() override {
        // A test that closes the mutex itself sets it to 0. Otherwise the close must succeed, so a
        // test that ends still owning the mutex fails here.
        if (mutex != 0) {
            EXPECT_EQ(DosCloseMutexSem(mutex), NO_ERROR);
        }
    }
    // The result of a request from another thread, which then releases
    // what it got.
    APIRET RequestElsewhere(uint32_t timeout) {
        // The async policy forces a real second thread. A deferred call would run inside get() on
        // the calling thread, which may be the owner and would then be let in.
        return std::async(std::launch::async, [this, timeout] {
                   APIRET rc = DosRequestMutexSem(mutex, timeout);
                   if (rc == NO_ERROR)
                       DosReleaseMutexSem(mutex);
                   return rc;
               })
            .get();
    }
    HMTX mutex = 0;
};

TEST_F(MutexSem, IsRecursiveForItsOwnerAndRefusedToOthers) {
    ASSERT_EQ(DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT), NO_ERROR);
    // An immediate request would time out if ownership were not recursive. The count is now two:
    // the first release leaves one, the second frees the mutex and a third is refused.
    ASSERT_EQ(DosRequestMutexSem(mutex, SEM_IMMEDIATE_RETURN), NO_ERROR) << "the owner again";
    EXPECT_EQ(RequestElsewhere(SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
    // A non-zero time-out really waits before it gives up, unlike the immediate request above.
    EXPECT_EQ(RequestElsewhere(50), ERROR_TIMEOUT);
    EXPECT_EQ(DosReleaseMutexSem(mutex), NO_ERROR);
    EXPECT_EQ(RequestElsewhere(SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT) << "one request is still held";
    EXPECT_EQ(DosReleaseMutexSem(mutex), NO_ERROR);
    EXPECT_EQ(RequestElsewhere(SEM_IMMEDIATE_RETURN), NO_ERROR);
    EXPECT_EQ(DosReleaseMutexSem(mutex), ERROR_NOT_OWNER) << "released more often than requested";
}

TEST_F(MutexSem, ReleaseByAnotherThreadIsRefused) {
    ASSERT_EQ(DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_EQ(std::async(std::launch::async, [this] { return DosReleaseMutexSem(mutex); }).get(), ERROR_NOT_OWNER);
    EXPECT_EQ(RequestElsewhere(SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT) << "the refused release changed nothing";
    EXPECT_EQ(DosReleaseMutexSem(mutex), NO_ERROR);
}

TEST_F(MutexSem, AWaitingRequestGetsItWhenTheOwnerReleases) {
    ASSERT_EQ(DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT), NO_ERROR);
    // Atomic because the waiter sets it while the test thread polls it.
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        if (DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT) == NO_ERROR) {
            got = true;
            DosReleaseMutexSem(mutex);
        }
    });
    std::this_thread::sleep_for(testwait::kStaysBlocked);
    EXPECT_FALSE(got) << "entered while owned";
    // EXPECT rather than ASSERT: leaving the test here would destroy a thread that is not joined,
    // which terminates the process.
    EXPECT_EQ(DosReleaseMutexSem(mutex), NO_ERROR);
    EXPECT_TRUE(Eventually([&] { return got.load(); }));
    waiter.join();
}

TEST_F(MutexSem, ClosingAnOwnedOneIsRefused) {
    ASSERT_EQ(DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_EQ(DosCloseMutexSem(mutex), ERROR_SEM_BUSY);
    EXPECT_EQ(DosReleaseMutexSem(mutex), NO_ERROR) << "still open after the refusal";
    EXPECT_EQ(DosCloseMutexSem(mutex), NO_ERROR);
    // The three calls run in order while the list is built, before the first comparison, and each
    // must reject the closed handle.
    for (APIRET rc : {DosRequestMutexSem(mutex, 0), DosReleaseMutexSem(mutex), DosCloseMutexSem(mutex)})
        EXPECT_EQ(rc, ERROR_INVALID_HANDLE);
    // Keeps TearDown from closing the handle a second time.
    mutex = 0;
}

TEST_F(MutexSem, AnOwnerThatEndsLeavesItToTheNextWithAnError) {
    std::thread([this] {
        DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT);
        DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT);
    }).join(); // ends owning it twice
    HMUX mux = 0;
    SEMRECORD record{mutex, 1};
    // Comes before the request below, because that request takes the mutex over and clears the
    // mark. No mux-wait semaphore results, so there is none to close.
    EXPECT_EQ(DosCreateMuxWaitSem(nullptr, &mux, 1, &record, DCMW_WAIT_ANY), ERROR_SEM_OWNER_DIED);
    // The error still grants ownership: the caller now holds one request and has to release it.
    EXPECT_EQ(DosRequestMutexSem(mutex, SEM_IMMEDIATE_RETURN), ERROR_SEM_OWNER_DIED);
    EXPECT_EQ(RequestElsewhere(SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT) << "the caller owns it now";
    EXPECT_EQ(DosReleaseMutexSem(mutex), NO_ERROR);
    EXPECT_EQ(DosReleaseMutexSem(mutex), ERROR_NOT_OWNER) << "one request: the dead owner's are gone";
    EXPECT_EQ(RequestElsewhere(SEM_IMMEDIATE_RETURN), NO_ERROR) << "reported once";
}

// The counterpart of the test above: the end of a thread marks a mutex only if the thread still
// owns it.
TEST_F(MutexSem, AnOwnerThatReleasedBeforeItEndedLeavesNoMark) {
    std::thread([this] {
        DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT);
        DosReleaseMutexSem(mutex);
    }).join();
    EXPECT_EQ(DosRequestMutexSem(mutex, SEM_IMMEDIATE_RETURN), NO_ERROR);
    EXPECT_EQ(DosReleaseMutexSem(mutex), NO_ERROR);
}

TEST(MutexSemCreate, OwnedAtCreationAndArguments) {
    HMTX owned = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &owned, 0, 1), NO_ERROR);
    EXPECT_EQ(DosCloseMutexSem(owned), ERROR_SEM_BUSY);
    EXPECT_EQ(DosReleaseMutexSem(owned), NO_ERROR);
    EXPECT_EQ(DosCloseMutexSem(owned), NO_ERROR);
    // A marker value: the refused creation must not write to the handle.
    HMTX handle = 77;
    EXPECT_EQ(DosCreateMutexSem("\\SEM32\\NAMED", &handle, 0, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(handle, 77u);
    EXPECT_EQ(DosCreateMutexSem(nullptr, nullptr, 0, 0), ERROR_INVALID_PARAMETER);
}

TEST(MutexSemHandles, AnEventHandleIsNoMutex) {
    HEV event = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &event, 0, 0), NO_ERROR);
    EXPECT_EQ(DosRequestMutexSem(event, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosCloseMutexSem(event), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosCloseEventSem(event), NO_ERROR) << "the wrong-kind close left it alone";
}

} // namespace
