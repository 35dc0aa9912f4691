// Mux-wait semaphores, with the system's errors folded into layer codes.
#include "syslayer.h"

namespace {

// The codes both SysMuxAdd and SysMuxQuery report as an invalid argument.
bool InvalidArgument(APIRET rc) {
    return rc == ERROR_INVALID_HANDLE || rc == ERROR_INVALID_PARAMETER || rc == ERROR_SEM_OWNER_DIED;
}

} // namespace

// Any nonzero waitAll asks for all semaphores, 0 for any one of them. Every failure is reported as
// SYS_NO_MEMORY.
uint32_t SysMuxCreate(uint32_t *handle, uint32_t count, const SEMRECORD *records, uint32_t waitAll) {
    APIRET rc = DosCreateMuxWaitSem(nullptr, handle, count, records, waitAll != 0 ? DCMW_WAIT_ALL : DCMW_WAIT_ANY);
    return rc == NO_ERROR ? SYS_OK : SYS_NO_MEMORY;
}

// Passes the system's own code through, as SysMuxDelete does; the layer codes apply to creating,
// adding and querying.
uint32_t SysMuxClose(uint32_t handle) { return DosCloseMuxWaitSem(handle); }

uint32_t SysMuxAdd(uint32_t handle, const SEMRECORD *record) {
    APIRET rc = DosAddMuxWaitSem(handle, record);
    if (rc == NO_ERROR)
        return SYS_OK;
    // A semaphore of the wrong type counts as an invalid argument too, but only when adding.
    if (InvalidArgument(rc) || rc == ERROR_WRONG_TYPE)
        return SYS_INVALID;
    return rc == ERROR_TOO_MANY_SEMAPHORES ? SYS_TOO_MANY_SEMS : SYS_NO_MEMORY;
}

uint32_t SysMuxDelete(uint32_t handle, uint32_t semaphore) { return DosDeleteMuxWaitSem(handle, semaphore); }

// On entry *count is the room in records, on return the number of semaphores. Too little room
// comes back as SYS_INVALID.
uint32_t SysMuxQuery(uint32_t handle, uint32_t *count, SEMRECORD *records) {
    // The system call requires this variable; its value is not passed on to the caller.
    uint32_t attributes = 0;
    APIRET rc = DosQueryMuxWaitSem(handle, count, records, &attributes);
    if (rc == NO_ERROR)
        return SYS_OK;
    return InvalidArgument(rc) || rc == ERROR_PARAM_TOO_SMALL ? SYS_INVALID : SYS_NO_MEMORY;
}

// A time-out and an error both give 0, so the caller cannot tell them apart.
uint32_t SysMuxWait(uint32_t handle, uint32_t timeout, uint32_t *user) {
    return DosWaitMuxWaitSem(handle, timeout, user) == NO_ERROR ? 1 : 0;
}
