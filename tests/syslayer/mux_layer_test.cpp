// The layer's mux-wait operations: the system's errors folded into layer
// codes, and the user value of the record that ended a wait.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "os2api.h"
#include "syslayer.h"

namespace {

// Tests the layer's mux-wait calls together with the mutex and event calls they build on. The
// fixture makes three events, a mutex and a mux-wait that already lists events[0] with user value
// 100, and the tests add to it, query it, wait on it or delete from it. Create, add and query
// answer small layer codes, while delete and the mutex and event calls pass the system's own codes
// on. Teardown closes the mux-wait before the semaphores it lists.
class MuxLayer : public testing::Test {
  protected:
    void SetUp() override {
        for (uint32_t &event : events)
            ASSERT_EQ(SysEventCreate(&event), 0u);
        ASSERT_EQ(SysMutexCreate(&mutex), 0u);
        SEMRECORD first{events[0], 100};
        ASSERT_EQ(SysMuxCreate(&mux, 1, &first, 0), 0u);
    }
    void TearDown() override {
        EXPECT_EQ(SysMuxClose(mux), 0u);
        for (uint32_t event : events)
            SysEventClose(event);
        SysMutexClose(mutex);
    }
    uint32_t events[3] = {};
    uint32_t mutex = 0;
    uint32_t mux = 0;
};

TEST_F(MuxLayer, AddReportsLayerCodes) {
    SEMRECORD second{events[1], 200};
    EXPECT_EQ(SysMuxAdd(mux, &second), 0u);
    // Code 1 covers whatever is invalid: the mux-wait, the semaphore or its type. Code 2 is kept
    // for a semaphore already in the list, here events[1], added just above.
    struct Case {
        const char *what;
        uint32_t mux;
        SEMRECORD record;
        uint32_t expected;
    };
    const Case cases[] = {
        {"no mux-wait", 0x7777u, {events[2], 1}, 1},
        {"no semaphore", mux, {0x7777u, 1}, 1},
        {"a mutex among events", mux, {mutex, 1}, 1},
        {"listed already", mux, {events[1], 1}, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SysMuxAdd(c.mux, &c.record), c.expected) << c.what;
    EXPECT_EQ(SysMuxAdd(mux, nullptr), 1u);
}

TEST(MuxLayerOwnerDied, AddingAMutexLeftByAnEndedOwnerIsInvalid) {
    uint32_t mutex = 0, mux = 0;
    ASSERT_EQ(SysMutexCreate(&mutex), 0u);
    ASSERT_EQ(SysMuxCreate(&mux, 0, nullptr, 1), 0u);
    // The thread ends while it owns the mutex, and the join makes sure that it has ended before
    // the mutex is added.
    std::thread([mutex] { SysMutexRequest(mutex); }).join();
    SEMRECORD record{mutex, 5};
    EXPECT_EQ(SysMuxAdd(mux, &record), 1u);
    // Reports the dead owner but still gives this thread ownership, which is why the release
    // succeeds and the mutex can be added afterwards.
    EXPECT_EQ(SysMutexRequest(mutex), static_cast<uint32_t>(ERROR_SEM_OWNER_DIED));
    EXPECT_EQ(SysMutexRelease(mutex), 0u);
    EXPECT_EQ(SysMuxAdd(mux, &record), 0u) << "taken and released since";
    EXPECT_EQ(SysMuxClose(mux), 0u);
    EXPECT_EQ(SysMutexClose(mutex), 0u);
}

TEST_F(MuxLayer, AddPastTheLimitIsTooManySemaphores) {
    std::vector<uint32_t> more(64);
    uint32_t last = 0;
    // Stops at the first code other than 0. The fixture's record is already listed, so 64 more
    // would make 65. Entries not reached stay 0 and are skipped when closing.
    for (std::size_t i = 0; i < more.size() && last == 0; ++i) {
        ASSERT_EQ(SysEventCreate(&more[i]), 0u);
        SEMRECORD r{more[i], 1};
        last = SysMuxAdd(mux, &r);
    }
    EXPECT_EQ(last, 12u);
    for (uint32_t event : more)
        if (event != 0)
            SysEventClose(event);
}

TEST_F(MuxLayer, QueryReportsLayerCodes) {
    SEMRECORD second{events[1], 200};
    ASSERT_EQ(SysMuxAdd(mux, &second), 0u);
    SEMRECORD out[2] = {};
    // Goes in as the room in out and comes back as the number of records. The failed call changes
    // 1 to 2, so the same variable has enough room for the next call.
    uint32_t count = 1;
    EXPECT_EQ(SysMuxQuery(mux, &count, out), 1u) << "too little room";
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(SysMuxQuery(mux, &count, out), 0u);
    EXPECT_EQ(out[1].hsemCur, events[1]);
    EXPECT_EQ(out[1].ulUser, 200u);
    EXPECT_EQ(SysMuxQuery(0x7777u, &count, out), 1u);
    EXPECT_EQ(SysMuxQuery(mux, nullptr, out), 1u);
}

TEST_F(MuxLayer, CreateFailsWithTwo) {
    uint32_t other = 0;
    // An event and a mutex in one list: the types must not be mixed at creation either.
    SEMRECORD mixed[2] = {{events[0], 1}, {mutex, 2}};
    EXPECT_EQ(SysMuxCreate(&other, 2, mixed, 1), 2u);
    EXPECT_EQ(SysMuxCreate(nullptr, 1, mixed, 0), 2u);
}

TEST_F(MuxLayer, WaitGivesTheUserValueOfThePostedRecord) {
    SEMRECORD second{events[1], 200};
    ASSERT_EQ(SysMuxAdd(mux, &second), 0u);
    uint32_t user = 0;
    EXPECT_EQ(SysMuxWait(mux, 0, &user), 0u);
    ASSERT_EQ(SysEventPost(events[1]), 0u);
    EXPECT_EQ(SysMuxWait(mux, 0, &user), 1u);
    // events[0] carries 100 and is not posted, so 200 shows that the value comes from the record
    // that ended the wait and not from the first one.
    EXPECT_EQ(user, 200u);
    EXPECT_EQ(SysMuxDelete(mux, events[1]), 0u);
    EXPECT_EQ(SysMuxWait(mux, 0, &user), 0u) << "the posted record is gone";
    EXPECT_EQ(SysMuxDelete(mux, events[1]), static_cast<uint32_t>(ERROR_INVALID_HANDLE));
}

TEST(MutexLayer, PassesTheSystemCodes) {
    uint32_t mutex = 0;
    ASSERT_EQ(SysMutexCreate(&mutex), 0u);
    EXPECT_EQ(SysMutexRelease(mutex), static_cast<uint32_t>(ERROR_NOT_OWNER)) << "created not owned";
    EXPECT_EQ(SysMutexRequest(mutex), 0u);
    // The owner may request again, and each request needs its own release. Closing is refused as
    // busy in between and works after the second release.
    EXPECT_EQ(SysMutexRequest(mutex), 0u);
    EXPECT_EQ(SysMutexClose(mutex), static_cast<uint32_t>(ERROR_SEM_BUSY));
    EXPECT_EQ(SysMutexRelease(mutex), 0u);
    EXPECT_EQ(SysMutexRelease(mutex), 0u);
    EXPECT_EQ(SysMutexClose(mutex), 0u);
    EXPECT_EQ(SysMutexRequest(mutex), static_cast<uint32_t>(ERROR_INVALID_HANDLE));
}

TEST(EventLayer, ResetDiscardsTheCountAndPassesTheCode) {
    uint32_t event = 0;
    ASSERT_EQ(SysEventCreate(&event), 0u);
    EXPECT_EQ(SysEventWait(event, 0), 0u) << "created reset";
    EXPECT_EQ(SysEventReset(event), static_cast<uint32_t>(ERROR_ALREADY_RESET));
    EXPECT_EQ(SysEventPost(event), 0u);
    // A repeated post is reported with its own code, yet the event stays posted and a single reset
    // then succeeds.
    EXPECT_EQ(SysEventPost(event), static_cast<uint32_t>(ERROR_ALREADY_POSTED));
    EXPECT_EQ(SysEventReset(event), 0u);
    EXPECT_EQ(SysEventClose(event), 0u);
    EXPECT_EQ(SysEventPost(event), static_cast<uint32_t>(ERROR_INVALID_HANDLE));
}

} // namespace
