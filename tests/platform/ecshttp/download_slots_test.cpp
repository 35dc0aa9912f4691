// The process's download slots: every slot can be held at once, the next
// download waits, a slot given back goes to the first one waiting (its
// descriptor says so), and a download that leaves the queue is passed over.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <poll.h>

#include "download_slots.h"

namespace {

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

using Turns = std::vector<std::unique_ptr<ecshttp::DownloadTurn>>;

Turns HoldEverySlot() {
    Turns held;
    for (std::size_t i = 0; i < ecshttp::kDownloadSlots; ++i) {
        held.push_back(std::make_unique<ecshttp::DownloadTurn>());
        EXPECT_TRUE(held.back()->take()) << "slot " << i;
    }
    EXPECT_EQ(ecshttp::FreeDownloadSlots(), 0u);
    return held;
}

TEST(DownloadSlots, ASlotGivenBackGoesToTheFirstWaiting) {
    Turns held = HoldEverySlot();
    ecshttp::DownloadTurn first, second;
    EXPECT_FALSE(first.take());
    EXPECT_FALSE(second.take());
    ASSERT_GE(first.waitFd(), 0);
    EXPECT_FALSE(Readable(first.waitFd())) << "no turn yet";

    held.front()->giveBack();
    EXPECT_TRUE(Readable(first.waitFd())) << "told at once";
    EXPECT_TRUE(first.take());
    EXPECT_EQ(first.waitFd(), -1) << "its descriptor closed once the slot is found";
    EXPECT_FALSE(second.take()) << "one slot, one download";
    EXPECT_EQ(ecshttp::FreeDownloadSlots(), 0u) << "handed over, never free between";

    first.giveBack();
    EXPECT_TRUE(second.take());
    second.giveBack();
    held.clear();
    EXPECT_EQ(ecshttp::FreeDownloadSlots(), ecshttp::kDownloadSlots) << "every slot comes back";
}

TEST(DownloadSlots, ADownloadThatLeavesTheQueueIsPassedOver) {
    Turns held = HoldEverySlot();
    auto leaving = std::make_unique<ecshttp::DownloadTurn>();
    ecshttp::DownloadTurn staying;
    EXPECT_FALSE(leaving->take());
    EXPECT_FALSE(staying.take());
    leaving.reset(); // closed while it waited

    held.back()->giveBack();
    EXPECT_TRUE(staying.take());
    held.back()->giveBack(); // a second give-back does nothing
    staying.giveBack();
    held.clear();
    EXPECT_EQ(ecshttp::FreeDownloadSlots(), ecshttp::kDownloadSlots);
}

} // namespace
