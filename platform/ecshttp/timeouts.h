// The process-wide time-outs that every new connection takes.
#pragma once

#include <cstdint>

namespace ecshttp {

struct Timeouts {
    uint32_t connectMs; // until the connection (and TLS) is up
    uint32_t stallMs;   // longest time without a byte from the server
    uint32_t deadlineMs; // longest time for the whole download
};

Timeouts CurrentTimeouts();
// 0 keeps the current value.
void SetTimeouts(uint32_t connectMs, uint32_t stallMs);
void SetDeadline(uint32_t totalMs);

} // namespace ecshttp
