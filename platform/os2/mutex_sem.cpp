// Mutex semaphores: owned by one thread, recursive for it. The owner is the
// calling thread, whichever way it was started.
#include <memory>
#include <new>

#include "mutex_sem.h"
#include "os2_export.h"
#include "os2api.h"

using os2::MutexSem;

extern "C" OS2_EXPORT APIRET DosCreateMutexSem(const char *name, HMTX *handle, uint32_t attributes,
                                               uint32_t initialState) {
    (void)attributes;
    return os2::CreateSemaphore<MutexSem>(name, handle, [&](MutexSem &sem) {
        if (initialState != 0)
            sem.Take();
        return APIRET{NO_ERROR};
    });
}

extern "C" OS2_EXPORT APIRET DosCloseMutexSem(HMTX handle) {
    std::shared_ptr<MutexSem> sem = os2::FindSemaphore<MutexSem>(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    {
        // Checked and closed under the record's lock, so no request can
        // take it between the check and the close.
        std::lock_guard<std::mutex> lock(sem->mutex);
        if (sem->closed)
            return ERROR_INVALID_HANDLE;
        if (sem->requests != 0)
            return ERROR_SEM_BUSY;
        sem->closed = true;
    }
    os2::Semaphores().remove(handle);
    sem->released.notify_all();
    os2::AnnounceSemaphoreChange();
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosRequestMutexSem(HMTX handle, uint32_t timeout) {
    std::shared_ptr<MutexSem> sem = os2::FindSemaphore<MutexSem>(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    std::unique_lock<std::mutex> lock(sem->mutex);
    os2::WaitUntilReady(sem->released, lock, timeout, [&] { return sem->closed || sem->AvailableToCaller(); });
    if (sem->closed)
        return ERROR_INVALID_HANDLE;
    if (!sem->AvailableToCaller())
        return ERROR_TIMEOUT;
    return sem->Take() ? NO_ERROR : ERROR_TOO_MANY_SEM_REQUESTS;
}

extern "C" OS2_EXPORT APIRET DosReleaseMutexSem(HMTX handle) {
    std::shared_ptr<MutexSem> sem = os2::FindSemaphore<MutexSem>(handle);
    if (!sem)
        return ERROR_INVALID_HANDLE;
    {
        std::lock_guard<std::mutex> lock(sem->mutex);
        if (sem->closed)
            return ERROR_INVALID_HANDLE;
        if (sem->requests == 0 || sem->owner != std::this_thread::get_id())
            return ERROR_NOT_OWNER;
        if (--sem->requests != 0)
            return NO_ERROR;
        sem->owner = std::thread::id();
    }
    sem->released.notify_all();
    os2::AnnounceSemaphoreChange();
    return NO_ERROR;
}
