/*
 * Records the HTTP client calls and the cancel polls in one list, in the order they are made, by
 * standing between the caller and the real functions. Each wrapper but the close runs the real
 * function first and then logs its outcome; an injected wait or read code replaces the real call
 * once. A test calls Reset before a run and reads the list after it. Nothing locks the list, so
 * the wrapped calls must all come from one thread.
 */
#include "call_log.h"

#include "ecshttp.h"

extern "C" {
uint32_t __real_HTTPClntOpen(const char *url, uint32_t *connection, uint32_t flags, uint32_t headers);
uint32_t __real_HTTPClntWait(uint32_t connection, uint32_t waitUnits);
uint32_t __real_HTTPClntRead(uint32_t connection, void *buffer, uint32_t size, uint32_t *count);
uint32_t __real_HTTPClntClose(uint32_t connection);
// SysEventWait has C++ linkage: its wrapped names carry the mangled name.
uint32_t __real__Z12SysEventWaitjj(uint32_t handle, uint32_t timeout);
}

namespace calllog {

std::vector<Call> calls;
std::optional<uint32_t> injectWait;
std::optional<uint32_t> injectRead;

void Reset() {
    calls.clear();
    injectWait.reset();
    injectRead.reset();
}

} // namespace calllog

using calllog::Call;

extern "C" uint32_t __wrap_HTTPClntOpen(const char *url, uint32_t *connection, uint32_t flags, uint32_t headers) {
    uint32_t rc = __real_HTTPClntOpen(url, connection, flags, headers);
    // The handle is read only after success; a failed open is logged with connection 0.
    calllog::calls.push_back({Call::Open, rc, rc == HTTP_OK ? *connection : 0});
    return rc;
}

extern "C" uint32_t __wrap_HTTPClntWait(uint32_t connection, uint32_t waitUnits) {
    uint32_t rc;
    if (calllog::injectWait) {
        rc = *calllog::injectWait;
        // Cleared on use, so the next wait is real again.
        calllog::injectWait.reset();
    } else {
        rc = __real_HTTPClntWait(connection, waitUnits);
    }
    calllog::calls.push_back({Call::Wait, rc});
    return rc;
}

extern "C" uint32_t __wrap_HTTPClntRead(uint32_t connection, void *buffer, uint32_t size, uint32_t *count) {
    uint32_t rc;
    if (calllog::injectRead) {
        rc = *calllog::injectRead;
        *count = 0;
        calllog::injectRead.reset();
    } else {
        rc = __real_HTTPClntRead(connection, buffer, size, count);
    }
    calllog::calls.push_back({Call::Read, rc, 0, size, *count});
    return rc;
}

extern "C" uint32_t __wrap_HTTPClntClose(uint32_t connection) {
    // Logged before the real close, with result 0 whatever that returns.
    calllog::calls.push_back({Call::Close, 0, connection});
    return __real_HTTPClntClose(connection);
}

// The name encodes two unsigned int parameters, so a changed signature needs a new name here and
// in the link options.
extern "C" uint32_t __wrap__Z12SysEventWaitjj(uint32_t handle, uint32_t timeout) {
    uint32_t posted = __real__Z12SysEventWaitjj(handle, timeout);
    calllog::calls.push_back({Call::Poll, posted, 0, timeout});
    return posted;
}
