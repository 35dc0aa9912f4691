/*
 * Reads a leading decimal number, limits it to 32 bits and reports where it stopped.
 */
#include "decimal.h"

#include <cstdlib>

namespace sixcast {

bool ReadUnsigned(const char *text, uint32_t *value, const char **end) {
    char *stop = nullptr;
    // strtoull wraps negative numbers, so "-1" ends up as 4294967295.
    unsigned long long converted = std::strtoull(text, &stop, 10);
    if (stop == text)
        return false;
    *value = converted > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(converted);
    *end = stop;
    return true;
}

} // namespace sixcast
