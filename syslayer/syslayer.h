// The system service layer: thin wrappers over the OS/2 kernel calls of
// libos2 and the socket calls of the TCP/IP stack, compiled into every
// module. It keeps no state. Results come in three kinds:
// - system code: the system call's own code, 0 for success;
// - truth value: 1 for success (or yes), 0 for failure (or no);
// - layer code: one of SysCode below.
#pragma once

#include <cstdint>

#include <sys/select.h>

#include "os2api.h"

enum SysCode : uint32_t {
    SYS_OK = 0,
    SYS_INVALID = 1,        // invalid argument, handle or parameter
    SYS_NO_MEMORY = 2,      // not enough memory, or another failure
    SYS_NO_THREAD = 4,      // thread not created
    SYS_NO_SOCKET = 5,      // socket not created, or listening failed
    SYS_BIND_FAILED = 6,    // binding the address failed
    SYS_SOCKET_ERROR = 7,   // any other socket failure
    SYS_PENDING = 8,        // connection not yet established
    SYS_REFUSED = 9,        // connection refused
    SYS_UNREACHABLE = 10,   // network unreachable
    SYS_NO_BUFFERS = 11,    // no buffer space
    SYS_TOO_MANY_SEMS = 12, // too many semaphores
};

// Time-outs are in milliseconds: 0 only polls, 0xFFFFFFFF waits without limit.
constexpr uint32_t kSysForever = 0xFFFFFFFFu;

// Milliseconds since the system started (32-bit, wrapping) into *out;
// returns the system call's code (0 on success).
uint32_t SysMsCount(uint32_t *out);

// 1 when the event semaphore is posted within timeout ms (0 polls,
// 0xFFFFFFFF waits without limit); 0 on time-out and on any error.
uint32_t SysEventWait(uint32_t handle, uint32_t timeout);
// A descriptor that poll(2) sees readable while the event semaphore is
// posted (the semaphore keeps it; valid until it is closed), or -1.
int SysEventDescriptor(uint32_t handle);

// Threads. Layer code: 0; 2 for the system's "not enough memory"; 4 for any
// other error. The thread starts at once with a committed 32 KiB stack.
uint32_t SysThreadCreate(uint32_t *tid, PFNTHREAD procedure, uintptr_t parameter);
// System code: waits until thread *tid ends.
uint32_t SysThreadWait(uint32_t *tid);
// System code.
uint32_t SysSleep(uint32_t ms);

// Mutex semaphores (private, created not owned; requests wait without
// limit). System codes.
uint32_t SysMutexCreate(uint32_t *handle);
uint32_t SysMutexClose(uint32_t handle);
uint32_t SysMutexRequest(uint32_t handle);
uint32_t SysMutexRelease(uint32_t handle);

// Event semaphores (private, created reset). System codes; the reset's
// post count is discarded.
uint32_t SysEventCreate(uint32_t *handle);
uint32_t SysEventClose(uint32_t handle);
uint32_t SysEventPost(uint32_t handle);
uint32_t SysEventReset(uint32_t handle);

// Mux-wait semaphores over event or mutex semaphores.
// Layer code 0, or 2 on any failure. waitAll nonzero waits for all.
uint32_t SysMuxCreate(uint32_t *handle, uint32_t count, const SEMRECORD *records, uint32_t waitAll);
// System code.
uint32_t SysMuxClose(uint32_t handle);
// Layer code: 0; 1 for an invalid handle or parameter, a wrong type or a
// dead owner; 12 for too many semaphores; 2 for any other error.
uint32_t SysMuxAdd(uint32_t handle, const SEMRECORD *record);
// System code.
uint32_t SysMuxDelete(uint32_t handle, uint32_t semaphore);
// Layer code: 0; 1 for an invalid handle or parameter, a dead owner or too
// little room (then *count holds the room needed); 2 for any other error.
// *count: in, the room in records; out, the number of records.
uint32_t SysMuxQuery(uint32_t handle, uint32_t *count, SEMRECORD *records);
// Truth value; *user gets the user value of the record that ended the wait.
uint32_t SysMuxWait(uint32_t handle, uint32_t timeout, uint32_t *user);

// A shared/exclusive lock from a mutex and an event. Free: count 0, mutex
// not held; shared: count above 0; exclusive: the mutex held by one thread
// between SysLockExclusive and SysUnlockExclusive. A waiting exclusive
// holder does not keep new shared holders out.
struct SysLock {
    uint32_t mutex; // mutex semaphore handle
    uint32_t event; // event semaphore handle, posted whenever a holder leaves
    uint32_t users; // shared holders
};

// System code of the event's creation (the mutex's is not reported).
uint32_t SysLockCreate(SysLock *lock);
// System code of closing the event; closes the mutex first.
uint32_t SysLockDestroy(SysLock *lock);
// System code of the last mutex request; returns holding the mutex once no
// shared holder is left.
uint32_t SysLockExclusive(SysLock *lock);
// System code of the post.
uint32_t SysUnlockExclusive(SysLock *lock);
// System code of the mutex release.
uint32_t SysLockShared(SysLock *lock);
// System code of the post; the count never goes below 0.
uint32_t SysUnlockShared(SysLock *lock);

// Sockets. A socket is the system's descriptor, -1 for none; an address is
// IPv4 in network byte order; a port is in host byte order.
// The stack's result, 0 for success.
int32_t SysSockInit();
// Sets the socket back to blocking mode and closes it: 0, or -1.
int32_t SysSockClose(int32_t socket);
// Truth value: 0 when the conversion yields all bits set (255.255.255.255
// as well as a failure); *address gets the converted value in every case.
uint32_t SysInetAddr(const char *text, uint32_t *address);
// The dotted text of *address into buffer (at most size - 1 characters,
// always terminated when size is at least 1); returns buffer.
char *SysInetNtoa(char *buffer, uint32_t size, const uint32_t *address);
// Truth value; *address gets the host's first IPv4 address.
uint32_t SysResolveHost(const char *host, uint32_t *address);
// Layer code 0, 1 (no socket variable or port 0), 5 (no socket, or listen
// failed) or 6 (bind failed). address null: any local address.
uint32_t SysSockListen(int32_t *socket, const uint32_t *address, uint16_t port, int32_t backlog);
// Layer code 0, 5, 7, 8 (pending: check with SysSockConnectCheck), 9, 10
// or 11. On every failure but 8 the socket is closed and *socket is -1.
uint32_t SysSockConnect(int32_t *socket, const uint32_t *address, uint16_t port);
// Layer code 0 (established), 7, 8 (still pending), 9, 10 or 11; never
// closes the socket.
uint32_t SysSockConnectCheck(const int32_t *socket);
// Truth value: 1 when a socket of the sets is ready within timeout ms.
// Sets may be null. A failing select sleeps for the time-out instead.
uint32_t SysSelect(fd_set *readSet, fd_set *writeSet, fd_set *errorSet, uint32_t timeout);
// Truth value. *socket: in, the listening socket; out, the accepted one,
// non-blocking, with keep-alive and no lingering. address: when it holds a
// nonzero address, a connection to another local address is refused (and
// *socket keeps the listening socket); when given, it gets the peer's.
uint32_t SysSockAccept(int32_t *socket, uint32_t *address);
// Truth values: the local and the peer's IPv4 address.
uint32_t SysSockName(const int32_t *socket, uint32_t *address);
uint32_t SysPeerName(const int32_t *socket, uint32_t *address);
// Truth value: 0 when the peer has closed (count unwritten) or on failure;
// 1 with *count 0 when nothing can be read now.
uint32_t SysSockRecv(int32_t socket, void *buffer, uint32_t size, uint32_t *count);
// Truth value: 1 with *count 0 when nothing can be sent now.
uint32_t SysSockSend(int32_t socket, const void *data, uint32_t length, uint32_t *count);
// Truth values: data can be read / written now.
uint32_t SysSockReadable(int32_t socket);
uint32_t SysSockWritable(int32_t socket);
// The local port in host byte order, 0 when it cannot be read.
uint16_t SysSockPort(int32_t socket);
// Truth value: 1 while the connection is open.
uint32_t SysSockAlive(int32_t socket);

// Modules and paths.
// Truth value.
uint32_t SysModuleLoad(const char *name, uint32_t *module);
// System code.
uint32_t SysModuleFree(uint32_t module);
// Truth value: the procedure of that ordinal.
uint32_t SysModuleProc(uint32_t module, uint32_t ordinal, void (**procedure)(void));
// 2 for a directory, 1 for another file, 0 when the path cannot be
// queried or this process cannot write it.
uint32_t SysPathKind(const char *path);
