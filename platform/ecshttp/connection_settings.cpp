// The settings of connection_settings.h and the entry points that change
// them. A time-out of 0 keeps the current value.
#include "connection_settings.h"

#include <mutex>

#include "api_export.h"
#include "ecshttp.h"

namespace ecshttp {

namespace {

std::mutex settingsLock;
// 30 s to connect, 60 s without a byte, 120 s in all, and no proxy of its own.
ConnectionSettings settings{30000, 60000, 120000, {}}; // guarded by settingsLock

// The caller holds settingsLock, since current points into settings.
void KeepOrSet(uint32_t *current, uint32_t requested) {
    if (requested != 0)
        *current = requested;
}

} // namespace

// Copied under the lock, so a caller never sees a half-changed proxy string and can use its copy
// without locking.
ConnectionSettings CurrentSettings() {
    std::lock_guard<std::mutex> lock(settingsLock);
    return settings;
}

} // namespace ecshttp

ECSHTTP_API uint32_t HTTPClntSetTimeouts(uint32_t connectMs, uint32_t stallMs) {
    std::lock_guard<std::mutex> lock(ecshttp::settingsLock);
    ecshttp::KeepOrSet(&ecshttp::settings.connectMs, connectMs);
    ecshttp::KeepOrSet(&ecshttp::settings.stallMs, stallMs);
    return HTTP_OK;
}

ECSHTTP_API uint32_t HTTPClntSetDeadline(uint32_t totalMs) {
    std::lock_guard<std::mutex> lock(ecshttp::settingsLock);
    ecshttp::KeepOrSet(&ecshttp::settings.deadlineMs, totalMs);
    return HTTP_OK;
}

// Both values are read under one lock and so belong together; a null pointer skips that value.
ECSHTTP_API uint32_t HTTPClntQueryLimits(uint32_t *stallMs, uint32_t *deadlineMs) {
    std::lock_guard<std::mutex> lock(ecshttp::settingsLock);
    if (stallMs != nullptr)
        *stallMs = ecshttp::settings.stallMs;
    if (deadlineMs != nullptr)
        *deadlineMs = ecshttp::settings.deadlineMs;
    return HTTP_OK;
}

// Null and "" both clear the proxy. The assignment may have to allocate; if that fails, the old
// value stays and the caller gets HTTP_NO_MEMORY instead of an exception.
ECSHTTP_API uint32_t HTTPClntSetProxy(const char *url) {
    std::lock_guard<std::mutex> lock(ecshttp::settingsLock);
    try {
        ecshttp::settings.proxy = url != nullptr ? url : "";
    } catch (...) {
        return HTTP_NO_MEMORY;
    }
    return HTTP_OK;
}
