/*
 * Draws handle numbers from one atomic counter and skips the two reserved values when it wraps
 * round.
 */
#include "handle_table.h"

#include <atomic>

namespace ecshttp {

uint32_t NextHandleCandidate() {
    static std::atomic<uint32_t> counter{0};
    for (;;) {
        uint32_t handle = counter.fetch_add(1, std::memory_order_relaxed) + 1;
        if (handle != 0 && handle != 0xFFFFFFFFu)
            return handle;
    }
}

} // namespace ecshttp
