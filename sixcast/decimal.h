// The unsigned decimal conversion that settings and dates use: leading
// white space and a sign accepted, digits up to the first non-digit.
#pragma once

#include <cstdint>

namespace sixcast {

// false when no digit was converted (*value and *end then untouched).
// A value beyond 32 bits gives 0xFFFFFFFF, as a 32-bit conversion does.
[[nodiscard]] bool ReadUnsigned(const char *text, uint32_t *value, const char **end);

} // namespace sixcast
