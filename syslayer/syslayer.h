// The system service layer: thin wrappers over the OS/2 kernel calls of
// libos2, compiled into every module.
#pragma once

#include <cstdint>

// Milliseconds since the system started (32-bit, wrapping) into *out;
// returns the system call's code (0 on success).
uint32_t SysMsCount(uint32_t *out);

// 1 when the event semaphore is posted within timeout ms (0 polls,
// 0xFFFFFFFF waits without limit); 0 on time-out and on any error.
uint32_t SysEventWait(uint32_t handle, uint32_t timeout);
