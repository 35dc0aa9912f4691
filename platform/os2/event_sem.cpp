// Event semaphores: manual reset, posted until reset. Each one owns an
// eventfd whose counter is nonzero exactly while the semaphore is posted
// (or closed), so waiters sleep in poll() and every one of them wakes on a
// post; nobody consumes the readiness but a reset.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "handle_table.h"
#include "os2_export.h"
#include "os2api.h"

namespace {

struct EventSem {
    explicit EventSem(int fd) : fd(fd) {}
    ~EventSem() { ::close(fd); }
    EventSem(const EventSem &) = delete;
    EventSem &operator=(const EventSem &) = delete;

    std::mutex mutex; // guards the fields below and the eventfd counter
    bool posted = false;
    bool closed = false;    // the handle is gone; waiters leave with an error
    uint32_t postCount = 0; // posts since the last reset, saturating
    uint32_t timesPosted = 0; // changes from reset to posted, wrapping: a post
                              // releases every waiter of that moment, even
                              // when a reset follows before it looks again
    const int fd;
};

using Table = os2::HandleTable<EventSem>;

Table &Semaphores() {
    static Table *table = new Table; // never destroyed: modules may call during exit
    return *table;
}

// Makes the eventfd readable (counter 1) or not (counter 0).
void SetReadable(EventSem &sem, bool readable) {
    if (readable) {
        uint64_t one = 1;
        ssize_t written;
        do
            written = ::write(sem.fd, &one, sizeof one);
        while (written < 0 && errno == EINTR);
    } else {
        uint64_t drained;
        ssize_t got;
        do
            got = ::read(sem.fd, &drained, sizeof drained);
        while (got < 0 && errno == EINTR);
    }
}

// One poll of at most the remaining time: NO_ERROR to look again,
// ERROR_TIMEOUT when the deadline has passed.
APIRET PollUntil(const EventSem &sem, bool indefinite, std::chrono::steady_clock::time_point deadline) {
    int waitMs = -1;
    if (!indefinite) {
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return ERROR_TIMEOUT;
        // Round up so that a wait never ends before its time-out.
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        waitMs = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
    }
    pollfd entry{sem.fd, POLLIN, 0};
    if (::poll(&entry, 1, waitMs) < 0 && errno != EINTR)
        return ERROR_NOT_ENOUGH_MEMORY; // poll fails only for want of kernel memory here
    return NO_ERROR; // a wake-up, a signal or the time-out: the caller looks again
}

} // namespace

extern "C" OS2_EXPORT APIRET DosCreateEventSem(const char *name, HEV *handle, uint32_t attributes,
                                               uint32_t initialState) {
    (void)attributes;
    if (name != nullptr || handle == nullptr)
        return ERROR_INVALID_PARAMETER;
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return errno == EMFILE || errno == ENFILE ? ERROR_TOO_MANY_HANDLES : ERROR_NOT_ENOUGH_MEMORY;
    std::shared_ptr<EventSem> sem;
    try {
        sem = std::make_shared<EventSem>(fd);
    } catch (const std::bad_alloc &) {
        ::close(fd);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (initialState != 0) {
        sem->posted = true;
        sem->postCount = 1;
        SetReadable(*sem, true);
    }
    uint32_t created;
    try {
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
    std::lock_guard<std::mutex> lock(sem->mutex);
    sem->closed = true;
    if (!sem->posted)
        SetReadable(*sem, true); // wakes the waiters, which then see it closed
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosPostEventSem(HEV handle) {
    std::shared_ptr<EventSem> sem = Semaphores().find(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(sem->mutex);
    if (sem->closed)
        return ERROR_INVALID_HANDLE;
    if (sem->postCount < UINT32_MAX)
        ++sem->postCount;
    if (sem->posted)
        return ERROR_ALREADY_POSTED;
    sem->posted = true;
    ++sem->timesPosted;
    SetReadable(*sem, true);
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
    SetReadable(*sem, false);
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosWaitEventSem(HEV handle, uint32_t timeout) {
    std::shared_ptr<EventSem> sem = Semaphores().find(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    const bool indefinite = timeout == SEM_INDEFINITE_WAIT;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    bool first = true;
    uint32_t postedBefore = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(sem->mutex);
            if (sem->closed)
                return ERROR_INVALID_HANDLE;
            if (first)
                postedBefore = sem->timesPosted;
            first = false;
            if (sem->posted || sem->timesPosted != postedBefore)
                return NO_ERROR;
        }
        if (timeout == SEM_IMMEDIATE_RETURN)
            return ERROR_TIMEOUT;
        if (APIRET waited = PollUntil(*sem, indefinite, deadline); waited != NO_ERROR)
            return waited;
    }
}
