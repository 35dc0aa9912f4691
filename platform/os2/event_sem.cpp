// Event semaphores: manual reset, posted until reset. Waiters sleep on a
// condition variable and look at a count of posts as well as the state, so
// a post releases every thread that waits at that moment, even when a
// reset follows before the thread runs again.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

#include "handle_table.h"
#include "os2_export.h"
#include "os2api.h"

namespace {

struct EventSem {
    std::mutex mutex; // guards the fields below
    std::condition_variable changed; // a post or a close
    bool posted = false;
    bool closed = false;      // the handle is gone; waiters leave with an error
    uint32_t postCount = 0;   // posts since the last reset, saturating
    uint32_t timesPosted = 0; // changes from reset to posted, wrapping
};

using Table = os2::HandleTable<EventSem>;

Table &Semaphores() {
    static Table *table = new Table; // never destroyed: modules may call during exit
    return *table;
}

} // namespace

extern "C" OS2_EXPORT APIRET DosCreateEventSem(const char *name, HEV *handle, uint32_t attributes,
                                               uint32_t initialState) {
    (void)attributes;
    if (name != nullptr || handle == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<EventSem> sem;
    uint32_t created;
    try {
        sem = std::make_shared<EventSem>();
        if (initialState != 0) {
            sem->posted = true;
            sem->postCount = 1;
        }
        created = Semaphores().add(sem);
    } catch (const std::bad_alloc &) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (created == 0)
        return ERROR_TOO_MANY_HANDLES;
    *handle = created;
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosCloseEventSem(HEV handle) {
    std::shared_ptr<EventSem> sem = Semaphores().remove(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    {
        std::lock_guard<std::mutex> lock(sem->mutex);
        sem->closed = true;
    }
    sem->changed.notify_all(); // the waiters see it closed
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosPostEventSem(HEV handle) {
    std::shared_ptr<EventSem> sem = Semaphores().find(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    {
        std::lock_guard<std::mutex> lock(sem->mutex);
        if (sem->closed)
            return ERROR_INVALID_HANDLE;
        if (sem->postCount < UINT32_MAX)
            ++sem->postCount;
        if (sem->posted)
            return ERROR_ALREADY_POSTED;
        sem->posted = true;
        ++sem->timesPosted;
    }
    sem->changed.notify_all();
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosResetEventSem(HEV handle, uint32_t *postCount) {
    std::shared_ptr<EventSem> sem = Semaphores().find(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(sem->mutex);
    if (sem->closed)
        return ERROR_INVALID_HANDLE;
    if (postCount != nullptr)
        *postCount = sem->postCount;
    if (!sem->posted)
        return ERROR_ALREADY_RESET;
    sem->posted = false;
    sem->postCount = 0;
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosWaitEventSem(HEV handle, uint32_t timeout) {
    std::shared_ptr<EventSem> sem = Semaphores().find(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    std::unique_lock<std::mutex> lock(sem->mutex);
    const uint32_t postedBefore = sem->timesPosted;
    auto done = [&] { return sem->closed || sem->posted || sem->timesPosted != postedBefore; };
    if (timeout == SEM_INDEFINITE_WAIT)
        sem->changed.wait(lock, done);
    else if (timeout != SEM_IMMEDIATE_RETURN)
        sem->changed.wait_until(lock, deadline, done);
    if (sem->closed)
        return ERROR_INVALID_HANDLE;
    return sem->posted || sem->timesPosted != postedBefore ? NO_ERROR : ERROR_TIMEOUT;
}
