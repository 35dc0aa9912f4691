// The process-wide time-outs that every new connection takes.
#pragma once

#include <cstdint>

namespace ecshttp {

struct Timeouts {
    uint32_t connectMs; // until the connection (and TLS) is up
    uint32_t stallMs;   // longest time without a byte from the server
};

Timeouts CurrentTimeouts();
// 0 keeps the current value.
void SetTimeouts(uint32_t connectMs, uint32_t stallMs);

} // namespace ecshttp
