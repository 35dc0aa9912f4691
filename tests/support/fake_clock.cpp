#include "fake_clock.h"

#include <atomic>
#include <cstring>

#include "os2api.h"

namespace fakeclock {

namespace {
std::atomic<uint32_t> now{1000000};
} // namespace

void Set(uint32_t ms) {
    now = ms;
}

uint32_t Now() {
    return now;
}

} // namespace fakeclock

// Only the millisecond counter is served; libos2 knows no other index either.
APIRET DosQuerySysInfo(uint32_t first, uint32_t last, void *buffer, uint32_t size) {
    if (first != QSV_MS_COUNT || last != QSV_MS_COUNT || buffer == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (size < sizeof(uint32_t))
        return ERROR_BUFFER_OVERFLOW;
    uint32_t value = fakeclock::Now();
    std::memcpy(buffer, &value, sizeof value);
    return NO_ERROR;
}
