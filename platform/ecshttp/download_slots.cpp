#include "download_slots.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>

#include <sys/eventfd.h>
#include <unistd.h>

namespace ecshttp {

struct SlotQueue {
    std::mutex mutex;
    std::size_t free = kDownloadSlots;
    std::deque<DownloadTurn *> waiting;

    // Hands a freed slot to the first download waiting; false when none waits.
    bool handOver() {
        if (waiting.empty())
            return false;
        DownloadTurn *next = waiting.front();
        waiting.pop_front();
        next->state_ = DownloadTurn::State::Holding;
        if (next->fd_ >= 0) {
            uint64_t one = 1;
            (void)!write(next->fd_, &one, sizeof one);
        }
        return true;
    }
};

namespace {

SlotQueue &Slots() {
    static SlotQueue *queue = new SlotQueue; // never destroyed: downloads may outlive the exit handlers
    return *queue;
}

} // namespace

bool DownloadTurn::take() {
    SlotQueue &slots = Slots();
    std::lock_guard<std::mutex> lock(slots.mutex);
    if (state_ == State::Holding) {
        if (fd_ >= 0) { // handed over while it waited: the descriptor has done its work
            close(fd_);
            fd_ = -1;
        }
        return true;
    }
    if (state_ == State::Queued)
        return false;
    if (slots.free > 0) {
        --slots.free;
        state_ = State::Holding;
        return true;
    }
    fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); // -1 at the descriptor limit: the caller looks again later
    slots.waiting.push_back(this);
    state_ = State::Queued;
    return false;
}

void DownloadTurn::giveBack() {
    SlotQueue &slots = Slots();
    {
        std::lock_guard<std::mutex> lock(slots.mutex);
        if (state_ == State::Holding) {
            if (!slots.handOver())
                ++slots.free;
        } else if (state_ == State::Queued) {
            slots.waiting.erase(std::find(slots.waiting.begin(), slots.waiting.end(), this));
        }
        state_ = State::None;
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

std::size_t FreeDownloadSlots() {
    SlotQueue &slots = Slots();
    std::lock_guard<std::mutex> lock(slots.mutex);
    return slots.free;
}

} // namespace ecshttp
