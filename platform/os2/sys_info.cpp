// DosQuerySysInfo: the system values that callers ask for by index. Only
// the millisecond count is provided.
#include <cstring>
#include <ctime>

#include "os2_export.h"
#include "os2api.h"

namespace {

// Milliseconds since boot, cut to 32 bits so that it wraps like the
// original counter. CLOCK_BOOTTIME keeps counting through a suspend.
uint32_t MillisecondsSinceBoot() {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

bool KnownIndex(uint32_t index) { return index == QSV_MS_COUNT; }

} // namespace

extern "C" OS2_EXPORT APIRET DosQuerySysInfo(uint32_t first, uint32_t last, void *buffer, uint32_t size) {
    if (buffer == nullptr || first > last || !KnownIndex(first) || !KnownIndex(last))
        return ERROR_INVALID_PARAMETER;
    uint64_t needed = (static_cast<uint64_t>(last) - first + 1) * sizeof(uint32_t);
    if (size < needed)
        return ERROR_BUFFER_OVERFLOW;
    unsigned char *out = static_cast<unsigned char *>(buffer);
    for (uint32_t index = first; index <= last; ++index) {
        uint32_t value = MillisecondsSinceBoot();
        std::memcpy(out, &value, sizeof value); // the buffer may be unaligned
        out += sizeof value;
    }
    return NO_ERROR;
}
