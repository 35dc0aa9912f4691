// The unsigned decimal conversion that settings and dates use: leading
// white space and a sign accepted, digits up to the first non-digit.
#pragma once

#include <cstdint>

// false when no digit was converted (*value and *end then untouched).
// As a 32-bit unsigned conversion: a value beyond 32 bits gives
// 0xFFFFFFFF, and a minus sign negates ("-5" gives 4294967291).
[[nodiscard]] bool ReadUnsigned(const char *text, uint32_t *value, const char **end);

// A location id read the same way, but a minus sign or a number beyond
// 4294967295 is refused like a text without digits: either would name
// another place. *value is untouched when it returns false.
[[nodiscard]] bool ReadLocationId(const char *text, uint32_t *value);
