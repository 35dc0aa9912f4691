// The semaphore handle table and the change signal of sem_table.h.
#include "sem_table.h"

#include <condition_variable>
#include <mutex>

#include "os2api.h"

namespace os2 {

namespace {

struct ChangeSignal {
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t count = 0; // guarded by mutex
};

ChangeSignal &Signal() {
    static ChangeSignal *signal = new ChangeSignal; // never destroyed: modules may call during exit
    return *signal;
}

} // namespace

SemaphoreTable &Semaphores() {
    static SemaphoreTable *table = new SemaphoreTable; // never destroyed, as above
    return *table;
}

// A waiter takes this count before it tests its semaphores and hands it to AwaitSemaphoreChange as
// seen. A change announced between the test and the sleep then makes the counts differ, so the
// wait returns at once and the wake-up is not lost.
uint64_t SemaphoreChanges() {
    ChangeSignal &signal = Signal();
    std::lock_guard<std::mutex> lock(signal.mutex);
    return signal.count;
}

void AnnounceSemaphoreChange() {
    ChangeSignal &signal = Signal();
    {
        std::lock_guard<std::mutex> lock(signal.mutex);
        ++signal.count;
    }
    // Notified after the lock is released, so a woken waiter need not block on a mutex still held
    // here.
    signal.changed.notify_all();
}

bool AwaitSemaphoreChange(uint64_t seen, std::chrono::steady_clock::time_point deadline, bool forever) {
    ChangeSignal &signal = Signal();
    std::unique_lock<std::mutex> lock(signal.mutex);
    // Compares for difference, not for one step: with seen 5 and three changes since, count is 8
    // and the wait ends without sleeping.
    auto moved = [&] { return signal.count != seen; };
    if (forever) {
        signal.changed.wait(lock, moved);
        return true;
    }
    return signal.changed.wait_until(lock, deadline, moved);
}

Deadline::Deadline(uint32_t timeout)
    : at(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout)),
      forever(timeout == SEM_INDEFINITE_WAIT) {}

} // namespace os2
