// Mux-wait semaphores over events and over mutexes: wait for any, wait for
// all, user values, and the errors of building and querying the list.
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "os2api.h"
#include "wait_helpers.h"

namespace {

using testwait::Eventually;

// Three semaphores of one kind with the user values 10, 20 and 30.
class MuxOver : public testing::Test {
  protected:
    // The holders are joined first, so their mutexes are released before being closed. This
    // returns even when a test stopped early: the promise it held is then destroyed, which makes
    // the future ready and ends the wait in the holder. The mux-wait semaphore goes before its
    // members.
    void TearDown() override {
        for (std::thread &t : holders)
            t.join();
        if (mux != 0) {
            EXPECT_EQ(DosCloseMuxWaitSem(mux), NO_ERROR);
        }
        // Results are ignored, as this is only cleanup. The flag picks the close call that fits
        // the kind of handle, since a handle of the wrong kind is rejected.
        for (const SEMRECORD &r : records)
            events ? DosCloseEventSem(r.hsemCur) : DosCloseMutexSem(r.hsemCur);
    }
    // Builds the fixture's list in the order of the user values, so records[1] is the one that
    // reports 20. The kind is stored first because TearDown needs it even if a creation fails
    // midway.
    void Make(bool ofEvents, uint32_t attributes) {
        events = ofEvents;
        for (uint32_t user : {10u, 20u, 30u}) {
            uint32_t handle = 0;
            ASSERT_EQ(events ? DosCreateEventSem(nullptr, &handle, 0, 0) : DosCreateMutexSem(nullptr, &handle, 0, 0),
                      NO_ERROR);
            // Recorded at once, so that TearDown closes the handles made so far if a later
            // creation fails.
            records.push_back({handle, user});
        }
        ASSERT_EQ(DosCreateMuxWaitSem(nullptr, &mux, 3, records.data(), attributes), NO_ERROR);
    }
    // Another thread owns mutex record i until the returned promise is set.
    std::promise<void> HoldElsewhere(std::size_t i) {
        std::promise<void> release;
        std::atomic<bool> held{false};
        // The thread gets its own copy of the handle and the future, so it depends neither on the
        // records vector nor on where the promise is moved when it is returned.
        holders.emplace_back([handle = records[i].hsemCur, done = release.get_future(), &held]() mutable {
            DosRequestMutexSem(handle, SEM_INDEFINITE_WAIT);
            held = true;
            done.wait();
            DosReleaseMutexSem(handle);
        });
        // Returning only once the mutex is owned lets the caller's next wait count on finding it
        // taken.
        EXPECT_TRUE(Eventually([&] { return held.load(); }));
        return release;
    }
    // A zero-time-out request of mutex record i from another thread.
    APIRET TryElsewhere(std::size_t i) {
        // Needs a thread of its own: the test thread may own the mutex, and its own request would
        // then succeed and prove nothing.
        return std::async(std::launch::async, [h = records[i].hsemCur] {
                   APIRET rc = DosRequestMutexSem(h, 0);
                   if (rc == NO_ERROR)
                       DosReleaseMutexSem(h);
                   return rc;
               })
            .get();
    }
    // True for event records, false for mutex records; set by Make.
    bool events = true;
    // The tests' indexes refer to this vector, and TearDown closes whatever it still contains.
    std::vector<SEMRECORD> records;
    // Threads started by HoldElsewhere, kept so that TearDown can join them.
    std::vector<std::thread> holders;
    // Stays 0 until Make has created it.
    HMUX mux = 0;
};

TEST_F(MuxOver, AnyEventEndsTheWaitWithItsUserValue) {
    Make(true, DCMW_WAIT_ANY);
    uint32_t user = 0;
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 0, &user), ERROR_TIMEOUT);
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 30, &user), ERROR_TIMEOUT);
    ASSERT_EQ(DosPostEventSem(records[1].hsemCur), NO_ERROR);
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 0, &user), NO_ERROR);
    EXPECT_EQ(user, 20u);
    // Without the reset, record 1 would still be posted and the waiter below would end at once
    // with 20 instead of 30.
    ASSERT_EQ(DosResetEventSem(records[1].hsemCur, nullptr), NO_ERROR);

    auto waiter = std::async(std::launch::async, [this] {
        uint32_t got = 0;
        APIRET rc = DosWaitMuxWaitSem(mux, SEM_INDEFINITE_WAIT, &got);
        // 0 is no record's user value, so a failed wait shows up as a mismatch with 30.
        return rc == NO_ERROR ? got : 0u;
    });
    // The post may come before or after the waiter starts to wait. The event stays posted, so both
    // orders give 30.
    ASSERT_EQ(DosPostEventSem(records[2].hsemCur), NO_ERROR);
    ASSERT_EQ(waiter.wait_for(testwait::kHang), std::future_status::ready) << "the wait did not end";
    EXPECT_EQ(waiter.get(), 30u);
}

TEST_F(MuxOver, AllEventsMustBePosted) {
    Make(true, DCMW_WAIT_ALL);
    // Neither a user value of the list nor 0, so the last check shows that the successful wait for
    // all wrote 0.
    uint32_t user = 99;
    DosPostEventSem(records[0].hsemCur);
    DosPostEventSem(records[2].hsemCur);
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 0, &user), ERROR_TIMEOUT);
    auto waiter = std::async(std::launch::async, [this] { return DosWaitMuxWaitSem(mux, SEM_INDEFINITE_WAIT, nullptr); });
    std::this_thread::sleep_for(testwait::kStaysBlocked);
    // A zero-length wait only asks whether the result is there; it does not block.
    EXPECT_EQ(waiter.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "ended with one not posted";
    DosPostEventSem(records[1].hsemCur);
    ASSERT_EQ(waiter.wait_for(testwait::kHang), std::future_status::ready);
    EXPECT_EQ(waiter.get(), NO_ERROR);
    // Succeeds again because a finished wait leaves the events posted.
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 0, &user), NO_ERROR);
    EXPECT_EQ(user, 0u);
}

TEST_F(MuxOver, AnyMutexTakesAFreeOne) {
    Make(false, DCMW_WAIT_ANY);
    // With record 0 owned elsewhere, the wait has to pass over it and take record 1, while record
    // 2 stays free.
    std::promise<void> first = HoldElsewhere(0);
    uint32_t user = 0;
    ASSERT_EQ(DosWaitMuxWaitSem(mux, 0, &user), NO_ERROR);
    EXPECT_EQ(user, 20u) << "the first record is owned elsewhere";
    EXPECT_EQ(TryElsewhere(1), ERROR_TIMEOUT) << "the wait made the caller its owner";
    EXPECT_EQ(TryElsewhere(2), NO_ERROR) << "only one was taken";
    // The wait took the mutex for this thread, so this thread has to release it, or TearDown could
    // not close it.
    EXPECT_EQ(DosReleaseMutexSem(records[1].hsemCur), NO_ERROR);
    first.set_value();
}

TEST_F(MuxOver, AllMutexesAreTakenTogetherOrNotAtAll) {
    Make(false, DCMW_WAIT_ALL);
    std::promise<void> last = HoldElsewhere(2);
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 0, nullptr), ERROR_TIMEOUT);
    // Asked from another thread, because this one would be let in even if it had wrongly kept the
    // mutex.
    EXPECT_EQ(TryElsewhere(0), NO_ERROR) << "a failed wait for all kept a mutex";
    auto waiter = std::async(std::launch::async, [this] {
        APIRET rc = DosWaitMuxWaitSem(mux, SEM_INDEFINITE_WAIT, nullptr);
        // The waiter owns all three mutexes and only the owner can release them, so this must
        // happen on its thread. If it ended still owning them, they would be left marked as having
        // a dead owner.
        for (const SEMRECORD &r : records)
            DosReleaseMutexSem(r.hsemCur);
        return rc;
    });
    last.set_value();
    ASSERT_EQ(waiter.wait_for(testwait::kHang), std::future_status::ready);
    EXPECT_EQ(waiter.get(), NO_ERROR);
}

TEST_F(MuxOver, RecordsCanBeQueriedAddedAndDeleted) {
    Make(true, DCMW_WAIT_ANY);
    SEMRECORD out[4] = {};
    // The count is room on entry and number of records on return: 2 goes in and 3 comes out with
    // the error, so it is set again before the next call.
    uint32_t count = 2, attributes = 0;
    EXPECT_EQ(DosQueryMuxWaitSem(mux, &count, out, &attributes), ERROR_PARAM_TOO_SMALL);
    EXPECT_EQ(count, 3u) << "the room needed";
    count = 4;
    ASSERT_EQ(DosQueryMuxWaitSem(mux, &count, out, &attributes), NO_ERROR);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(attributes, DCMW_WAIT_ANY);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].hsemCur, records[i].hsemCur);
        EXPECT_EQ(out[i].ulUser, records[i].ulUser);
    }
    EXPECT_EQ(DosAddMuxWaitSem(mux, &records[0]), ERROR_DUPLICATE_HANDLE);
    ASSERT_EQ(DosDeleteMuxWaitSem(mux, records[1].hsemCur), NO_ERROR);
    EXPECT_EQ(DosDeleteMuxWaitSem(mux, records[1].hsemCur), ERROR_INVALID_HANDLE) << "no longer listed";
    // Posted while off the list, and still posted when it is added back below. The last wait
    // therefore ends at once with 20.
    DosPostEventSem(records[1].hsemCur);
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 0, nullptr), ERROR_TIMEOUT) << "a deleted record ends no wait";
    ASSERT_EQ(DosAddMuxWaitSem(mux, &records[1]), NO_ERROR);
    uint32_t user = 0;
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 0, &user), NO_ERROR);
    EXPECT_EQ(user, 20u);
}

TEST_F(MuxOver, AClosedMemberOrAnEmptyListEndsTheWaitWithAnError) {
    Make(true, DCMW_WAIT_ALL);
    ASSERT_EQ(DosCloseEventSem(records[2].hsemCur), NO_ERROR);
    // The other two events are not posted, yet the closed member is reported instead of a
    // time-out.
    EXPECT_EQ(DosWaitMuxWaitSem(mux, 0, nullptr), ERROR_INVALID_HANDLE);
    // The closed handle has to leave the list as well, or the list would not be empty for the wait
    // below.
    for (const SEMRECORD &r : records)
        DosDeleteMuxWaitSem(mux, r.hsemCur);
    // Only after the loop, which still needs the handle. Removing it keeps TearDown from closing
    // that event twice.
    records.pop_back();
    // An indefinite wait on an empty list has to return, as nothing could ever end it.
    EXPECT_EQ(DosWaitMuxWaitSem(mux, SEM_INDEFINITE_WAIT, nullptr), ERROR_EMPTY_MUXWAIT);
}

TEST(MuxWaitErrors, BuildingTheList) {
    HEV event = 0, other = 0;
    HMTX mutex = 0;
    HMUX inner = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &event, 0, 0), NO_ERROR);
    ASSERT_EQ(DosCreateEventSem(nullptr, &other, 0, 0), NO_ERROR);
    ASSERT_EQ(DosCreateMutexSem(nullptr, &mutex, 0, 0), NO_ERROR);
    // An empty list is allowed at creation; records can be added later.
    ASSERT_EQ(DosCreateMuxWaitSem(nullptr, &inner, 0, nullptr, DCMW_WAIT_ANY), NO_ERROR);
    struct Case {
        const char *what;
        std::vector<SEMRECORD> records;
        uint32_t attributes;
        APIRET expected;
    };
    // Each row differs from a valid list in one respect where it can. The duplicate is not next to
    // its twin, so comparing neighbours would miss it. The 65 records all name one event, yet the
    // expected error is the one for too many: the size is judged before duplicates.
    const Case cases[] = {
        {"no wait kind", {{event, 1}}, 0, ERROR_INVALID_PARAMETER},
        {"both wait kinds", {{event, 1}}, DCMW_WAIT_ANY | DCMW_WAIT_ALL, ERROR_INVALID_PARAMETER},
        {"shared is accepted", {{event, 1}}, DCMW_WAIT_ALL | DC_SEM_SHARED, NO_ERROR},
        {"no semaphore", {{event, 1}, {0x12345u, 2}}, DCMW_WAIT_ANY, ERROR_INVALID_HANDLE},
        {"event and mutex", {{event, 1}, {mutex, 2}}, DCMW_WAIT_ANY, ERROR_WRONG_TYPE},
        {"a mux-wait in the list", {{inner, 1}}, DCMW_WAIT_ANY, ERROR_WRONG_TYPE},
        {"twice the same", {{event, 1}, {other, 2}, {event, 3}}, DCMW_WAIT_ANY, ERROR_DUPLICATE_HANDLE},
        {"65 records", std::vector<SEMRECORD>(65, SEMRECORD{event, 1}), DCMW_WAIT_ANY, ERROR_TOO_MANY_SEMAPHORES},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HMUX mux = 0;
        EXPECT_EQ(DosCreateMuxWaitSem(nullptr, &mux, static_cast<uint32_t>(c.records.size()), c.records.data(),
                                      c.attributes),
                  c.expected);
        // Only a successful creation leaves a semaphore to close.
        if (c.expected == NO_ERROR) {
            EXPECT_EQ(DosCloseMuxWaitSem(mux), NO_ERROR);
        }
    }
    // One list grows to 64 events, then refuses one more.
    std::vector<HEV> many(65);
    HMUX full = 0;
    ASSERT_EQ(DosCreateMuxWaitSem(nullptr, &full, 0, nullptr, DCMW_WAIT_ANY), NO_ERROR);
    EXPECT_EQ(DosAddMuxWaitSem(full, nullptr), ERROR_INVALID_PARAMETER);
    // Indexes 0 to 63 fill the list and index 64 is refused. All 65 events are created either way,
    // so all are closed below.
    for (std::size_t i = 0; i < many.size(); ++i) {
        ASSERT_EQ(DosCreateEventSem(nullptr, &many[i], 0, 0), NO_ERROR);
        SEMRECORD r{many[i], static_cast<uint32_t>(i)};
        EXPECT_EQ(DosAddMuxWaitSem(full, &r), i < 64 ? NO_ERROR : ERROR_TOO_MANY_SEMAPHORES) << i;
    }
    EXPECT_EQ(DosCloseMuxWaitSem(full), NO_ERROR);
    for (HEV h : many)
        DosCloseEventSem(h);
    // Zero, a mux-wait handle closed just above, and the handle of a live event. The event must
    // still be open here, so that its kind and not its absence is what gets rejected.
    for (HMUX bad : {HMUX{0}, full, HMUX{event}}) {
        SCOPED_TRACE(bad);
        SEMRECORD r{other, 1};
        uint32_t count = 0;
        EXPECT_EQ(DosAddMuxWaitSem(bad, &r), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosQueryMuxWaitSem(bad, &count, nullptr, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosWaitMuxWaitSem(bad, 0, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosCloseMuxWaitSem(bad), ERROR_INVALID_HANDLE);
    }
    DosCloseMuxWaitSem(inner);
    DosCloseMutexSem(mutex);
    DosCloseEventSem(other);
    DosCloseEventSem(event);
}

} // namespace
