// At most kDownloadSlots downloads of the process are under way at once;
// the others wait their turn, in the order they asked. A download's
// libcurl handles, buffers and sockets exist only while it holds a slot,
// so a thousand instances that ask at the same moment cost what
// kDownloadSlots downloads cost, and hold no descriptor while they wait
// but the one that tells them their turn came.
#pragma once

#include <cstddef>

namespace ecshttp {

constexpr std::size_t kDownloadSlots = 200;

class DownloadTurn {
  public:
    DownloadTurn() = default;
    ~DownloadTurn() { giveBack(); }
    DownloadTurn(const DownloadTurn &) = delete;
    DownloadTurn &operator=(const DownloadTurn &) = delete;

    // True when this download holds a slot; otherwise it takes its place
    // in the queue (at the first call) and waitFd() tells when its turn came.
    bool take();
    // While it waits: readable once a slot was handed to this download;
    // -1 when none could be made (the caller then looks again after a
    // while) and once take() has found the slot.
    int waitFd() const { return fd_; }
    // Gives the slot to the next download waiting, or the place in the
    // queue up. Called again, it does nothing.
    void giveBack();

  private:
    friend struct SlotQueue;
    enum class State { None, Queued, Holding };
    State state_ = State::None; // guarded by the queue's lock
    int fd_ = -1;
};

// The slots free now (for the tests).
std::size_t FreeDownloadSlots();

} // namespace ecshttp
