// The record of a mutex semaphore, shared with the mux-wait calls, and the
// ownership steps both take under the record's lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "sem_table.h"

namespace os2 {

struct MutexSem : Semaphore {
    static constexpr SemKind kKind = SemKind::Mutex;
    static constexpr uint32_t kMaxNesting = 65535;
    MutexSem() : Semaphore(kKind) {}

    std::mutex mutex; // guards the fields below
    std::condition_variable released; // a release to 0 or a close
    bool closed = false;
    std::thread::id owner; // no thread while requests is 0
    uint32_t requests = 0; // the owner's nested requests

    // With mutex held: the caller may take it now (free, or its own).
    bool AvailableToCaller() const { return requests == 0 || owner == std::this_thread::get_id(); }
    // With mutex held and AvailableToCaller(): one more request; false
    // past kMaxNesting.
    bool Take() {
        if (requests == kMaxNesting)
            return false;
        owner = std::this_thread::get_id();
        ++requests;
        return true;
    }
};

} // namespace os2
