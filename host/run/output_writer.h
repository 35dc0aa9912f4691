// The one thread that writes standard output. Whenever the board changed
// into views that show something else than the last written ones (or a
// shown age changed) it renders the newest views and writes them; a state
// it never got to is dropped, never queued. A write that blocks on a full
// pipe blocks only this thread, and finish() interrupts it. While idle it
// watches standard output: a reader that went away (POLLERR, POLLHUP) posts
// the cancel semaphore, which ends the run.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "output.h"
#include "view_board.h"

// The first output waits this long at most for every instance's first
// answer, so that a bar does not flash "waiting" for a quick download.
constexpr std::chrono::milliseconds kFirstOutputGrace{200};

class OutputWriter {
  public:
    using Clock = std::chrono::steady_clock;

    OutputWriter(ViewBoard &board, OutputStream &output, uint32_t cancel);
    ~OutputWriter();
    OutputWriter(const OutputWriter &) = delete;
    OutputWriter &operator=(const OutputWriter &) = delete;

    // Called on the writer's thread with every new state of the board it
    // takes, before it is written (the desktop notifications); set before
    // start.
    using Observer = std::function<void(const std::vector<const InstanceView *> &)>;
    void observeWith(Observer observer) { observer_ = std::move(observer); }

    bool start(std::string *error);
    // Writes the newest state unless it was written, then ends; a write
    // still blocked at deadline is interrupted. False when the thread
    // could not be made to end (it is then left to the end of the process).
    bool finish(Clock::time_point deadline);

    bool readerGone() const { return readerGone_; }
    int failure() const { return failure_; } // errno of a failed write, else 0

  private:
    void run();
    // 0, or the errno of the failure; EINTR when finish() cut it short.
    void end(bool readerGone, int failure);

    ViewBoard &board_;
    OutputStream &output_;
    Observer observer_;
    const uint32_t cancel_;
    std::thread thread_;
    std::atomic<bool> finishing_{false};
    std::atomic<bool> readerGone_{false};
    std::atomic<int> failure_{0};
    std::mutex doneLock_;
    std::condition_variable doneChanged_;
    bool done_ = false; // guarded by doneLock_
};
