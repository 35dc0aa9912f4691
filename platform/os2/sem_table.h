// The semaphores of the process share one handle table, so a handle names
// one object of one kind, and a call on the wrong kind is refused as an
// invalid handle. Every change that may end a mux-wait (a post, a release,
// a close) is announced on one process-wide signal, which mux-wait waiters
// sleep on; each semaphore keeps its own lock for its own state.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "handle_table.h"
#include "os2api.h"

namespace os2 {

enum class SemKind { Event, Mutex, MuxWait };

struct Semaphore {
    explicit Semaphore(SemKind k) : kind(k) {}
    virtual ~Semaphore() = default;
    const SemKind kind;
};

using SemaphoreTable = HandleTable<Semaphore>;
SemaphoreTable &Semaphores();

// The live semaphore of that handle and kind, else nullptr.
template <typename T>
std::shared_ptr<T> FindSemaphore(uint32_t handle) {
    std::shared_ptr<Semaphore> found = Semaphores().find(handle);
    if (!found || found->kind != T::kKind)
        return nullptr;
    return std::static_pointer_cast<T>(found);
}

// A semaphore found open, with its own lock held until lock is released
// or the record goes.
template <typename T>
struct OpenSemaphore {
    std::shared_ptr<T> sem;
    std::unique_lock<std::mutex> lock;
    explicit operator bool() const { return sem != nullptr; }
    T *operator->() const { return sem.get(); }
};

// sem's own lock when sem is still open, else a lock that holds nothing:
// the closed check is made under that lock, so a close cannot slip in
// between the check and what the caller does next.
template <typename T>
std::unique_lock<std::mutex> LockIfOpen(T &sem) {
    std::unique_lock<std::mutex> lock(sem.mutex);
    if (sem.closed)
        lock.unlock();
    return lock;
}

// The open semaphore of that handle and kind, locked; empty (nothing held)
// when there is none, which callers report as an invalid handle.
template <typename T>
OpenSemaphore<T> FindOpenSemaphore(uint32_t handle) {
    std::shared_ptr<T> sem = FindSemaphore<T>(handle);
    if (!sem)
        return {};
    std::unique_lock<std::mutex> lock = LockIfOpen(*sem);
    if (!lock)
        return {};
    return {std::move(sem), std::move(lock)};
}

// Frees the handle when it names a live semaphore of that kind.
template <typename T>
std::shared_ptr<T> RemoveSemaphore(uint32_t handle) {
    if (!FindSemaphore<T>(handle))
        return nullptr;
    return std::static_pointer_cast<T>(Semaphores().remove(handle));
}

// Creates a T, lets prepare(T &) set it up (it may refuse with an error
// code) and hands out its handle. Named semaphores are not supported.
template <typename T, typename Prepare>
APIRET CreateSemaphore(const char *name, uint32_t *handle, Prepare prepare) {
    if (name != nullptr || handle == nullptr)
        return ERROR_INVALID_PARAMETER;
    try {
        auto sem = std::make_shared<T>();
        APIRET rc = prepare(*sem);
        if (rc != NO_ERROR)
            return rc;
        uint32_t created = Semaphores().add(sem);
        if (created == 0)
            return ERROR_TOO_MANY_HANDLES;
        *handle = created;
        return NO_ERROR;
    } catch (const std::bad_alloc &) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// The number of changes announced so far; announce one more.
uint64_t SemaphoreChanges();
void AnnounceSemaphoreChange();
// Sleeps until the count differs from seen or the deadline passes (never,
// when forever is set); false on time-out.
bool AwaitSemaphoreChange(uint64_t seen, std::chrono::steady_clock::time_point deadline, bool forever);

// A deadline timeout ms from now; forever for SEM_INDEFINITE_WAIT.
struct Deadline {
    explicit Deadline(uint32_t timeout);
    std::chrono::steady_clock::time_point at;
    bool forever;
};

// Waits on changed until ready() holds or timeout ms have passed (0 only
// tests ready, SEM_INDEFINITE_WAIT waits without limit); lock is held.
template <typename Ready>
void WaitUntilReady(std::condition_variable &changed, std::unique_lock<std::mutex> &lock, uint32_t timeout,
                    Ready ready) {
    const Deadline deadline(timeout);
    if (deadline.forever)
        changed.wait(lock, ready);
    else if (timeout != SEM_IMMEDIATE_RETURN)
        changed.wait_until(lock, deadline.at, ready);
}

} // namespace os2
