// Mux-wait semaphores: a list of event or of mutex semaphores with user
// values. A waiter looks at the list's semaphores, each under its own lock,
// and sleeps on the process-wide change signal until a post, release or
// close anywhere may have changed the answer; nothing is missed, because
// the signal's count is read before the semaphores are looked at.
#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "event_sem.h"
#include "mutex_sem.h"
#include "os2_export.h"
#include "os2api.h"
#include "sem_table.h"

using os2::EventSem;
using os2::MutexSem;
using os2::SemKind;

namespace {

constexpr uint32_t kMaxRecords = 64;

struct MuxSem : os2::Semaphore {
    static constexpr SemKind kKind = SemKind::MuxWait;
    MuxSem() : Semaphore(kKind) {}

    std::mutex mutex; // guards the fields below
    uint32_t attributes = DCMW_WAIT_ANY;
    SemKind members = SemKind::Event; // the kind of every record, while there are any
    std::vector<SEMRECORD> records;   // at most kMaxRecords, no handle twice
    uint32_t waiters = 0;
    bool closed = false;
};

bool WaitsForAll(uint32_t attributes) { return (attributes & DCMW_WAIT_ALL) != 0; }

// With the mux-wait's lock held: the error that adding record would give;
// *kind is set to the kind of its semaphore when that is found.
APIRET CheckNewRecord(const MuxSem &mux, const SEMRECORD &record, SemKind *kind) {
    if (mux.records.size() >= kMaxRecords)
        return ERROR_TOO_MANY_SEMAPHORES;
    std::shared_ptr<os2::Semaphore> sem = os2::Semaphores().find(record.hsemCur);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    *kind = sem->kind;
    if (sem->kind == SemKind::MuxWait || (!mux.records.empty() && sem->kind != mux.members))
        return ERROR_WRONG_TYPE;
    for (const SEMRECORD &held : mux.records)
        if (held.hsemCur == record.hsemCur)
            return ERROR_DUPLICATE_HANDLE;
    if (sem->kind == SemKind::Mutex) {
        auto &mutex = static_cast<MutexSem &>(*sem);
        std::lock_guard<std::mutex> lock(mutex.mutex);
        if (mutex.ownerDied)
            return ERROR_SEM_OWNER_DIED;
    }
    return NO_ERROR;
}

// With the mux-wait's lock held. May throw std::bad_alloc.
APIRET AddRecord(MuxSem &mux, const SEMRECORD &record) {
    SemKind kind = SemKind::Event;
    APIRET rc = CheckNewRecord(mux, record, &kind);
    if (rc != NO_ERROR)
        return rc;
    if (mux.records.empty())
        mux.members = kind; // looked up once: it may be closed meanwhile
    mux.records.push_back(record);
    return NO_ERROR;
}

// What one look at the semaphores found.
struct Look {
    APIRET rc;       // NO_ERROR when the wait is over
    bool done;       // the wait ends with rc
    uint32_t user;
};

// The post counts of the events when the wait began, so that a post that a
// reset undid at once still ends the wait.
struct EventStart {
    HSEM handle;
    uint32_t timesPosted;
};

bool PostedSinceStart(EventSem &event, HSEM handle, std::vector<EventStart> &starts) {
    std::lock_guard<std::mutex> lock(event.mutex);
    auto start = std::find_if(starts.begin(), starts.end(), [&](const EventStart &s) { return s.handle == handle; });
    if (start == starts.end()) {
        starts.push_back({handle, event.timesPosted}); // added during the wait
        return event.posted;
    }
    return event.posted || event.timesPosted != start->timesPosted;
}

Look LookAtEvents(const std::vector<SEMRECORD> &records, bool all, std::vector<EventStart> &starts) {
    bool every = true;
    for (const SEMRECORD &record : records) {
        std::shared_ptr<EventSem> event = os2::FindSemaphore<EventSem>(record.hsemCur);
        if (!event)
            return {ERROR_INVALID_HANDLE, true, 0};
        bool posted = PostedSinceStart(*event, record.hsemCur, starts);
        if (posted && !all)
            return {NO_ERROR, true, record.ulUser};
        every = every && posted;
    }
    return {NO_ERROR, all && every, 0};
}

Look LookAtMutexes(const std::vector<SEMRECORD> &records, bool all) {
    std::vector<std::shared_ptr<MutexSem>> mutexes;
    for (const SEMRECORD &record : records) {
        std::shared_ptr<MutexSem> sem = os2::FindSemaphore<MutexSem>(record.hsemCur);
        if (!sem)
            return {ERROR_INVALID_HANDLE, true, 0};
        mutexes.push_back(std::move(sem));
    }
    if (!all) {
        for (std::size_t i = 0; i < mutexes.size(); ++i) {
            std::lock_guard<std::mutex> lock(mutexes[i]->mutex);
            if (!mutexes[i]->closed && mutexes[i]->AvailableToCaller())
                return {mutexes[i]->Take(), true, records[i].ulUser};
        }
        return {NO_ERROR, false, 0};
    }
    // All or none, under every record's lock, taken in one order by every
    // waiter so that two of them never hold each other up.
    std::vector<MutexSem *> order;
    for (auto &sem : mutexes)
        order.push_back(sem.get());
    std::sort(order.begin(), order.end());
    std::vector<std::unique_lock<std::mutex>> locks;
    for (MutexSem *sem : order)
        locks.emplace_back(sem->mutex);
    for (MutexSem *sem : order) {
        if (sem->closed)
            return {ERROR_INVALID_HANDLE, true, 0};
        if (!sem->AvailableToCaller())
            return {NO_ERROR, false, 0};
        if (sem->requests == MutexSem::kMaxNesting)
            return {ERROR_TOO_MANY_SEM_REQUESTS, true, 0};
    }
    // Room for all first, so that every Take below succeeds or none is made.
    if (!os2::RoomToOwnMutexes(order.size()))
        return {ERROR_NOT_ENOUGH_MEMORY, true, 0};
    APIRET rc = NO_ERROR;
    for (MutexSem *sem : order)
        if (sem->Take() == ERROR_SEM_OWNER_DIED)
            rc = ERROR_SEM_OWNER_DIED; // taken all the same
    return {rc, true, 0};
}

APIRET Wait(MuxSem &mux, uint32_t timeout, uint32_t *user) {
    const os2::Deadline deadline(timeout);
    std::vector<EventStart> starts;
    bool first = true;
    for (;;) {
        const uint64_t seen = os2::SemaphoreChanges();
        std::vector<SEMRECORD> records;
        uint32_t attributes;
        SemKind members;
        {
            std::lock_guard<std::mutex> lock(mux.mutex);
            if (mux.closed)
                return ERROR_INVALID_HANDLE;
            records = mux.records;
            attributes = mux.attributes;
            members = mux.members;
        }
        if (records.empty())
            return ERROR_EMPTY_MUXWAIT;
        if (first) {
            for (const SEMRECORD &record : records)
                if (std::shared_ptr<EventSem> event = os2::FindSemaphore<EventSem>(record.hsemCur)) {
                    std::lock_guard<std::mutex> lock(event->mutex);
                    starts.push_back({record.hsemCur, event->timesPosted});
                }
            first = false;
        }
        const bool all = WaitsForAll(attributes);
        Look look = members == SemKind::Event ? LookAtEvents(records, all, starts) : LookAtMutexes(records, all);
        if (look.done) {
            if ((look.rc == NO_ERROR || look.rc == ERROR_SEM_OWNER_DIED) && user != nullptr)
                *user = look.user;
            return look.rc;
        }
        if (timeout == SEM_IMMEDIATE_RETURN || !os2::AwaitSemaphoreChange(seen, deadline.at, deadline.forever))
            return ERROR_TIMEOUT;
    }
}

} // namespace

extern "C" OS2_EXPORT APIRET DosCreateMuxWaitSem(const char *name, HMUX *handle, uint32_t count,
                                                 const SEMRECORD *records, uint32_t attributes) {
    const uint32_t kind = attributes & ~DC_SEM_SHARED;
    if ((count != 0 && records == nullptr) || (kind != DCMW_WAIT_ANY && kind != DCMW_WAIT_ALL))
        return ERROR_INVALID_PARAMETER;
    if (count > kMaxRecords)
        return ERROR_TOO_MANY_SEMAPHORES;
    return os2::CreateSemaphore<MuxSem>(name, handle, [&](MuxSem &mux) {
        mux.attributes = attributes;
        mux.records.reserve(kMaxRecords); // so that an add never allocates
        for (uint32_t i = 0; i < count; ++i) {
            APIRET rc = AddRecord(mux, records[i]); // not shared yet: no lock needed
            if (rc != NO_ERROR)
                return rc;
        }
        return APIRET{NO_ERROR};
    });
}

extern "C" OS2_EXPORT APIRET DosCloseMuxWaitSem(HMUX handle) {
    os2::OpenSemaphore<MuxSem> mux = os2::FindOpenSemaphore<MuxSem>(handle);
    if (!mux)
        return ERROR_INVALID_HANDLE;
    if (mux->waiters != 0)
        return ERROR_SEM_BUSY;
    mux->closed = true;
    mux.lock.unlock();
    os2::Semaphores().remove(handle);
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosAddMuxWaitSem(HMUX handle, const SEMRECORD *record) {
    std::shared_ptr<MuxSem> mux = os2::FindSemaphore<MuxSem>(handle);
    if (!mux)
        return ERROR_INVALID_HANDLE;
    if (record == nullptr)
        return ERROR_INVALID_PARAMETER;
    APIRET rc;
    {
        std::unique_lock<std::mutex> lock = os2::LockIfOpen(*mux);
        if (!lock)
            return ERROR_INVALID_HANDLE;
        rc = AddRecord(*mux, *record); // room reserved at creation: no allocation
    }
    if (rc == NO_ERROR)
        os2::AnnounceSemaphoreChange(); // a waiter looks at the new record
    return rc;
}

extern "C" OS2_EXPORT APIRET DosDeleteMuxWaitSem(HMUX handle, HSEM semaphore) {
    os2::OpenSemaphore<MuxSem> mux = os2::FindOpenSemaphore<MuxSem>(handle);
    if (!mux)
        return ERROR_INVALID_HANDLE;
    auto found = std::find_if(mux->records.begin(), mux->records.end(),
                              [&](const SEMRECORD &r) { return r.hsemCur == semaphore; });
    if (found == mux->records.end())
        return ERROR_INVALID_HANDLE;
    mux->records.erase(found);
    mux.lock.unlock();
    os2::AnnounceSemaphoreChange(); // a wait for all may be over now
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosQueryMuxWaitSem(HMUX handle, uint32_t *count, SEMRECORD *records,
                                                uint32_t *attributes) {
    std::shared_ptr<MuxSem> mux = os2::FindSemaphore<MuxSem>(handle);
    if (!mux)
        return ERROR_INVALID_HANDLE;
    if (count == nullptr || (*count != 0 && records == nullptr))
        return ERROR_INVALID_PARAMETER;
    std::unique_lock<std::mutex> lock = os2::LockIfOpen(*mux);
    if (!lock)
        return ERROR_INVALID_HANDLE;
    const uint32_t held = static_cast<uint32_t>(mux->records.size());
    if (*count < held) {
        *count = held;
        return ERROR_PARAM_TOO_SMALL;
    }
    std::copy(mux->records.begin(), mux->records.end(), records);
    *count = held;
    if (attributes != nullptr)
        *attributes = mux->attributes;
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosWaitMuxWaitSem(HMUX handle, uint32_t timeout, uint32_t *user) {
    os2::OpenSemaphore<MuxSem> mux = os2::FindOpenSemaphore<MuxSem>(handle);
    if (!mux)
        return ERROR_INVALID_HANDLE;
    ++mux->waiters;
    mux.lock.unlock();
    APIRET rc;
    try {
        rc = Wait(*mux.sem, timeout, user);
    } catch (const std::bad_alloc &) {
        rc = ERROR_NOT_ENOUGH_MEMORY;
    }
    mux.lock.lock();
    --mux->waiters;
    return rc;
}
