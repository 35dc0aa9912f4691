// Mutex semaphores: owned by one thread, recursive for it. The owner is the
// calling thread, whichever way it was started. Each thread remembers what
// it owns; when it ends still owning a mutex, that mutex is freed and marked,
// and the next owner learns that its predecessor died. A thread of
// DosCreateThread gives its mutexes up before it counts as ended; any other
// thread at its exit.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "mutex_sem.h"
#include "os2_export.h"
#include "os2api.h"

using os2::MutexSem;

namespace {

// The mutexes the calling thread owns; at the thread's end, those it still
// owns are given up.
class OwnedByThisThread {
  public:
    ~OwnedByThisThread() { GiveUpAll(); }
    void GiveUpAll() {
        for (Held &held : held_)
            if (std::shared_ptr<MutexSem> sem = held.ref.lock())
                GiveUp(*sem);
        held_.clear();
    }
    // Room for n more mutexes, so that Remember never fails: false when
    // the memory for it cannot be had.
    bool MakeRoom(std::size_t n) {
        try {
            if (held_.capacity() - held_.size() < n)
                held_.reserve(std::max(held_.size() + n, 2 * held_.capacity()));
        } catch (const std::bad_alloc &) {
            return false;
        } catch (const std::length_error &) {
            return false;
        }
        return true;
    }
    void Remember(MutexSem *sem) { held_.push_back({sem, sem->weak_from_this()}); } // after MakeRoom
    void Forget(const MutexSem *sem) {
        auto found = std::find_if(held_.begin(), held_.end(), [&](const Held &h) { return h.sem == sem; });
        if (found != held_.end())
            held_.erase(found);
    }

  private:
    struct Held {
        const MutexSem *sem; // identity only; ref keeps nothing alive
        std::weak_ptr<MutexSem> ref;
    };
    static void GiveUp(MutexSem &sem) {
        {
            std::lock_guard<std::mutex> lock(sem.mutex);
            if (sem.requests == 0 || sem.owner != std::this_thread::get_id())
                return;
            sem.requests = 0;
            sem.owner = std::thread::id();
            sem.ownerDied = true;
        }
        sem.released.notify_all();
        os2::AnnounceSemaphoreChange();
    }
    std::vector<Held> held_;
};

OwnedByThisThread &Owned() {
    thread_local OwnedByThisThread owned;
    return owned;
}

} // namespace

void os2::GiveUpMutexesOfThisThread() { Owned().GiveUpAll(); }

bool os2::RoomToOwnMutexes(std::size_t n) { return Owned().MakeRoom(n); }

APIRET MutexSem::Take() {
    if (requests == kMaxNesting)
        return ERROR_TOO_MANY_SEM_REQUESTS;
    // A mutex its owner's end would not give up must not be taken at all.
    if (requests == 0 && !os2::RoomToOwnMutexes(1))
        return ERROR_NOT_ENOUGH_MEMORY;
    if (requests++ == 0) {
        owner = std::this_thread::get_id();
        Owned().Remember(this);
    }
    if (!ownerDied)
        return NO_ERROR;
    ownerDied = false;
    return ERROR_SEM_OWNER_DIED;
}

bool MutexSem::ReleaseOne() {
    if (--requests != 0)
        return false;
    owner = std::thread::id();
    Owned().Forget(this);
    return true;
}

extern "C" OS2_EXPORT APIRET DosCreateMutexSem(const char *name, HMTX *handle, uint32_t attributes,
                                               uint32_t initialState) {
    (void)attributes;
    return os2::CreateSemaphore<MutexSem>(name, handle, [&](MutexSem &sem) {
        // A new mutex: NO_ERROR, or no memory to remember its owner.
        return initialState != 0 ? sem.Take() : APIRET{NO_ERROR};
    });
}

extern "C" OS2_EXPORT APIRET DosCloseMutexSem(HMTX handle) {
    // Checked and closed under the record's lock, so no request can take
    // it between the check and the close.
    os2::OpenSemaphore<MutexSem> sem = os2::FindOpenSemaphore<MutexSem>(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    if (sem->requests != 0)
        return ERROR_SEM_BUSY;
    sem->closed = true;
    sem.lock.unlock();
    os2::Semaphores().remove(handle);
    sem->released.notify_all();
    os2::AnnounceSemaphoreChange();
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosRequestMutexSem(HMTX handle, uint32_t timeout) {
    os2::OpenSemaphore<MutexSem> sem = os2::FindOpenSemaphore<MutexSem>(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    os2::WaitUntilReady(sem->released, sem.lock, timeout, [&] { return sem->closed || sem->AvailableToCaller(); });
    if (sem->closed)
        return ERROR_INVALID_HANDLE;
    if (!sem->AvailableToCaller())
        return ERROR_TIMEOUT;
    return sem->Take();
}

extern "C" OS2_EXPORT APIRET DosReleaseMutexSem(HMTX handle) {
    os2::OpenSemaphore<MutexSem> sem = os2::FindOpenSemaphore<MutexSem>(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    if (sem->requests == 0 || sem->owner != std::this_thread::get_id())
        return ERROR_NOT_OWNER;
    if (!sem->ReleaseOne())
        return NO_ERROR;
    sem.lock.unlock();
    sem->released.notify_all();
    os2::AnnounceSemaphoreChange();
    return NO_ERROR;
}
