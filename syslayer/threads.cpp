// Threads.
#include "syslayer.h"

namespace {
constexpr uint32_t kThreadStack = 32768;
}

uint32_t SysThreadCreate(uint32_t *tid, PFNTHREAD procedure, uintptr_t parameter) {
    // The new thread may run before this call returns, so whatever the parameter refers to must be
    // complete beforehand and live as long as it uses it.
    APIRET rc = DosCreateThread(tid, procedure, parameter, CREATE_READY | STACK_COMMITTED, kThreadStack);
    if (rc == NO_ERROR)
        return SYS_OK;
    return rc == ERROR_NOT_ENOUGH_MEMORY ? SYS_NO_MEMORY : SYS_NO_THREAD;
}

uint32_t SysThreadWait(uint32_t *tid) { return DosWaitThread(tid, DCWW_WAIT); }

uint32_t SysSleep(uint32_t ms) { return DosSleep(ms); }
