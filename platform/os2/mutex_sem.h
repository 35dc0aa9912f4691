// The record of a mutex semaphore, shared with the mux-wait calls, and the
// ownership steps both take under the record's lock.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "sem_table.h"

namespace os2 {

struct MutexSem : Semaphore, std::enable_shared_from_this<MutexSem> {
    static constexpr SemKind kKind = SemKind::Mutex;
    static constexpr uint32_t kMaxNesting = 65535;
    MutexSem() : Semaphore(kKind) {}

    std::mutex mutex; // guards the fields below
    std::condition_variable released; // a release to 0, a close, an owner's end
    bool closed = false;
    bool ownerDied = false; // the last owner ended without releasing it
    std::thread::id owner;  // no thread while requests is 0
    uint32_t requests = 0;  // the owner's nested requests

    // With mutex held: the caller may take it now (free, or its own).
    bool AvailableToCaller() const { return requests == 0 || owner == std::this_thread::get_id(); }
    // With mutex held and AvailableToCaller(): one more request.
    // ERROR_TOO_MANY_SEM_REQUESTS past kMaxNesting (nothing taken);
    // ERROR_SEM_OWNER_DIED when taken from an owner that ended;
    // ERROR_NOT_ENOUGH_MEMORY, nothing taken, when the calling thread cannot
    // remember the mutex (its end would not give it up).
    APIRET Take();
    // With mutex held, by the owner: one request less; true when that
    // freed it.
    bool ReleaseOne();
};

// Frees and marks owner-died every mutex the calling thread still owns, as
// its end does; DosCreateThread's threads call it before they count as ended.
void GiveUpMutexesOfThisThread();

// Makes the calling thread's record of owned mutexes take n more without
// allocating; false when memory runs out.
bool RoomToOwnMutexes(std::size_t n);

} // namespace os2
