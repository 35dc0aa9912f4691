/*
 * Turns a text's leading integer into saturated 32-bit degrees.
 */
#include "decimal_degrees.h"

#include <climits>
#include <cstdlib>

int32_t DecimalDegrees(const char *text) {
    long value = std::strtol(text, nullptr, 10);
    // Where long has 64 bits, narrowing 4294967297 unclamped would give 1.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}
