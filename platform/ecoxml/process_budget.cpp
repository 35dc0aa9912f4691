/*
 * Keeps one count of reserved bytes for the process, guarded by a mutex. A load waits on the
 * condition variable until its share fits, then owns it through a DocumentMemory. Bytes return
 * through GiveBack, which wakes the waiting loads.
 */
#include "process_budget.h"

#include <condition_variable>
#include <mutex>
#include <new>

namespace ecoxml {

namespace {

struct Pool {
    std::mutex mutex;
    std::condition_variable room; // a share came back
    std::size_t used = 0;         // guarded by mutex
};

Pool &ThePool() {
    static Pool pool;
    return pool;
}

void GiveBack(std::size_t bytes) {
    if (bytes == 0)
        return;
    Pool &pool = ThePool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.used -= bytes;
    }
    pool.room.notify_all();
}

} // namespace

std::unique_ptr<DocumentMemory> DocumentMemory::reserve(std::size_t bytes, std::chrono::milliseconds wait) {
    // No wait could make room for this, and the check keeps the sum below from overflowing.
    if (bytes > kProcessBudget)
        return nullptr;
    Pool &pool = ThePool();
    std::unique_lock<std::mutex> lock(pool.mutex);
    if (!pool.room.wait_for(lock, wait, [&] { return pool.used + bytes <= kProcessBudget; }))
        return nullptr;
    pool.used += bytes;
    // GiveBack locks the same mutex, so it must be free before the failure path.
    lock.unlock();
    std::unique_ptr<DocumentMemory> share(new (std::nothrow) DocumentMemory(bytes));
    if (!share)
        GiveBack(bytes);
    return share;
}

DocumentMemory::~DocumentMemory() { GiveBack(held_); }

void DocumentMemory::keep(std::size_t bytes) {
    if (bytes >= held_)
        return;
    // A 16 MiB share that used 3 MiB returns 13 MiB here.
    GiveBack(held_ - bytes);
    held_ = bytes;
}

std::size_t DocumentMemory::heldInProcess() {
    Pool &pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.used;
}

} // namespace ecoxml
