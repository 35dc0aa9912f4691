/*
 * Keeps three process-wide limits in atomics, which the exported setters change and
 * CurrentTimeouts copies into one struct. Each value is loaded and stored on its own, so a reader
 * running beside SetTimeouts can get the new connect limit with the old stall limit.
 */
#include "timeouts.h"

#include <atomic>

#include "api_export.h"
#include "ecshttp.h"

namespace ecshttp {

namespace {
constexpr uint32_t kDefaultConnectMs = 30000;
constexpr uint32_t kDefaultStallMs = 60000;
constexpr uint32_t kDefaultDeadlineMs = 120000;

std::atomic<uint32_t> connectTimeoutMs{kDefaultConnectMs};
std::atomic<uint32_t> stallTimeoutMs{kDefaultStallMs};
std::atomic<uint32_t> deadlineMs{kDefaultDeadlineMs};
} // namespace

Timeouts CurrentTimeouts() { return Timeouts{connectTimeoutMs.load(), stallTimeoutMs.load(), deadlineMs.load()}; }

// Called with 5000 and 0 on the defaults, this leaves 5000, 60000 and 120000.
void SetTimeouts(uint32_t connectMs, uint32_t stallMs) {
    if (connectMs != 0)
        connectTimeoutMs.store(connectMs);
    if (stallMs != 0)
        stallTimeoutMs.store(stallMs);
}

void SetDeadline(uint32_t totalMs) {
    if (totalMs != 0)
        deadlineMs.store(totalMs);
}

} // namespace ecshttp

ECSHTTP_API uint32_t HTTPClntSetTimeouts(uint32_t connectMs, uint32_t stallMs) {
    ecshttp::SetTimeouts(connectMs, stallMs);
    return HTTP_OK;
}

ECSHTTP_API uint32_t HTTPClntSetDeadline(uint32_t totalMs) {
    ecshttp::SetDeadline(totalMs);
    return HTTP_OK;
}
