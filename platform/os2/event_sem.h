// The record of an event semaphore, shared with the mux-wait calls.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "sem_table.h"

namespace os2 {

struct EventSem : Semaphore {
    static constexpr SemKind kKind = SemKind::Event;
    EventSem() : Semaphore(kKind) {}
    ~EventSem() override;
    EventSem(const EventSem &) = delete;
    EventSem &operator=(const EventSem &) = delete;

    std::mutex mutex; // guards the fields below
    std::condition_variable changed; // a post or a close
    bool posted = false;
    bool closed = false;      // the handle is gone; waiters leave with an error
    uint32_t postCount = 0;   // posts since the last reset, saturating
    uint32_t timesPosted = 0; // changes from reset to posted, wrapping
    int wakeFd = -1;          // an eventfd readable while posted, made when first asked for
};

} // namespace os2
