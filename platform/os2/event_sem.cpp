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

#include <sys/eventfd.h>
#include <unistd.h>

#include "event_sem.h"
#include "os2_export.h"
#include "os2api.h"

using os2::EventSem;

namespace {

// The descriptor's counter is nonzero exactly while the semaphore is posted.
void SignalWakeFd(int fd) {
    if (fd >= 0) {
        uint64_t one = 1;
        (void)!write(fd, &one, sizeof one);
    }
}

void DrainWakeFd(int fd) {
    if (fd >= 0) {
        uint64_t count = 0;
        (void)!read(fd, &count, sizeof count); // non-blocking: nothing to drain is fine
    }
}

} // namespace

os2::EventSem::~EventSem() {
    if (wakeFd >= 0)
        close(wakeFd);
}

extern "C" OS2_EXPORT APIRET DosCreateEventSem(const char *name, HEV *handle, uint32_t attributes,
                                               uint32_t initialState) {
    (void)attributes;
    return os2::CreateSemaphore<EventSem>(name, handle, [&](EventSem &sem) {
        if (initialState != 0) {
            sem.posted = true;
            sem.postCount = 1;
        }
        return APIRET{NO_ERROR};
    });
}

extern "C" OS2_EXPORT APIRET DosCloseEventSem(HEV handle) {
    std::shared_ptr<EventSem> sem = os2::RemoveSemaphore<EventSem>(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    {
        std::lock_guard<std::mutex> lock(sem->mutex);
        sem->closed = true;
    }
    sem->changed.notify_all(); // the waiters see it closed
    os2::AnnounceSemaphoreChange();
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosPostEventSem(HEV handle) {
    os2::OpenSemaphore<EventSem> sem = os2::FindOpenSemaphore<EventSem>(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    if (sem->postCount < UINT32_MAX)
        ++sem->postCount;
    if (sem->posted)
        return ERROR_ALREADY_POSTED;
    sem->posted = true;
    ++sem->timesPosted;
    SignalWakeFd(sem->wakeFd);
    sem.lock.unlock();
    sem->changed.notify_all();
    os2::AnnounceSemaphoreChange();
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosResetEventSem(HEV handle, uint32_t *postCount) {
    os2::OpenSemaphore<EventSem> sem = os2::FindOpenSemaphore<EventSem>(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    if (postCount != nullptr)
        *postCount = sem->postCount;
    if (!sem->posted)
        return ERROR_ALREADY_RESET;
    sem->posted = false;
    sem->postCount = 0;
    DrainWakeFd(sem->wakeFd);
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosQueryEventSemFd(HEV handle, int *fd) {
    if (fd == nullptr)
        return ERROR_INVALID_PARAMETER;
    *fd = -1;
    os2::OpenSemaphore<EventSem> sem = os2::FindOpenSemaphore<EventSem>(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    if (sem->wakeFd < 0) {
        int made = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (made < 0)
            return ERROR_TOO_MANY_HANDLES; // no descriptor to be had
        sem->wakeFd = made;
        if (sem->posted)
            SignalWakeFd(sem->wakeFd);
    }
    *fd = sem->wakeFd;
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosWaitEventSem(HEV handle, uint32_t timeout) {
    os2::OpenSemaphore<EventSem> sem = os2::FindOpenSemaphore<EventSem>(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    const uint32_t postedBefore = sem->timesPosted;
    os2::WaitUntilReady(sem->changed, sem.lock, timeout,
                        [&] { return sem->closed || sem->posted || sem->timesPosted != postedBefore; });
    if (sem->closed)
        return ERROR_INVALID_HANDLE;
    return sem->posted || sem->timesPosted != postedBefore ? NO_ERROR : ERROR_TIMEOUT;
}
