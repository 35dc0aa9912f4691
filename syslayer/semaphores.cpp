// Mutex and event semaphores: private, unnamed.
#include "syslayer.h"

// The last 0 creates the mutex unowned, so the creator must request it like anyone else.
uint32_t SysMutexCreate(uint32_t *handle) { return DosCreateMutexSem(nullptr, handle, 0, 0); }

uint32_t SysMutexClose(uint32_t handle) { return DosCloseMutexSem(handle); }

// Waits without limit. SysLockExclusive relies on getting the raw code, because it treats
// ERROR_SEM_OWNER_DIED as held.
uint32_t SysMutexRequest(uint32_t handle) { return DosRequestMutexSem(handle, SEM_INDEFINITE_WAIT); }

uint32_t SysMutexRelease(uint32_t handle) { return DosReleaseMutexSem(handle); }

// The last 0 creates the event reset, so a wait blocks until the first post.
uint32_t SysEventCreate(uint32_t *handle) { return DosCreateEventSem(nullptr, handle, 0, 0); }

uint32_t SysEventClose(uint32_t handle) { return DosCloseEventSem(handle); }

uint32_t SysEventPost(uint32_t handle) { return DosPostEventSem(handle); }

uint32_t SysEventReset(uint32_t handle) {
    uint32_t posts = 0;
    return DosResetEventSem(handle, &posts);
}
