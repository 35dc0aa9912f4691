// The shared/exclusive lock: shared holders take the mutex only to change
// the count; the exclusive holder keeps it for its whole section. Every
// holder that leaves posts the event, and a waiting exclusive holder tests
// the count again under the mutex, so no wake-up is lost.
#include "syslayer.h"

uint32_t SysLockCreate(SysLock *lock) {
    SysMutexCreate(&lock->mutex);
    uint32_t rc = SysEventCreate(&lock->event);
    lock->users = 0;
    return rc;
}

uint32_t SysLockDestroy(SysLock *lock) {
    SysMutexClose(lock->mutex);
    return SysEventClose(lock->event);
}

uint32_t SysLockExclusive(SysLock *lock) {
    for (;;) {
        uint32_t rc = SysMutexRequest(lock->mutex);
        const bool held = rc == NO_ERROR || rc == ERROR_SEM_OWNER_DIED;
        if (!held || lock->users == 0)
            return rc; // a lock whose mutex is gone must not spin here
        SysMutexRelease(lock->mutex);
        SysEventWait(lock->event, kSysForever);
        SysEventReset(lock->event);
    }
}

uint32_t SysUnlockExclusive(SysLock *lock) {
    SysMutexRelease(lock->mutex);
    return SysEventPost(lock->event);
}

uint32_t SysLockShared(SysLock *lock) {
    SysMutexRequest(lock->mutex);
    ++lock->users;
    return SysMutexRelease(lock->mutex);
}

uint32_t SysUnlockShared(SysLock *lock) {
    SysMutexRequest(lock->mutex);
    if (lock->users > 0)
        --lock->users;
    SysMutexRelease(lock->mutex);
    return SysEventPost(lock->event);
}
