/*
 * Wraps the system's millisecond counter, event wait and event descriptor queries in plain layer
 * results.
 */
#include "syslayer.h"

#include "os2api.h"

uint32_t SysMsCount(uint32_t *out) {
    return DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, out, sizeof *out);
}

uint32_t SysEventWait(uint32_t handle, uint32_t timeout) {
    // A time-out and a failed wait both give 0.
    return DosWaitEventSem(handle, timeout) == NO_ERROR ? 1 : 0;
}

int SysEventDescriptor(uint32_t handle) {
    int fd = -1;
    return DosQueryEventSemFd(handle, &fd) == NO_ERROR ? fd : -1;
}
