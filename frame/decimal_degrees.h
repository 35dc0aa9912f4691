// Whole degrees as the forecast documents write them.
#pragma once

#include <cstdint>

// The standard signed decimal conversion: leading white space, an optional
// sign, digits up to the first other character; a text without digits
// gives 0. Values beyond 32 bits are clamped.
int32_t DecimalDegrees(const char *text);
