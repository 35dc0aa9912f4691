// The temperature pair of a decoded report's "Temperature:", "Windchill:"
// and "Dew Point:" lines: whole degrees Fahrenheit, then Celsius in
// brackets, as in "28 F (-2 C)".
#pragma once

#include <cstdint>

namespace obsfeed {

// 1 when text holds: optional white space, a decimal integer, " F (", a
// decimal integer, " C", then anything; both integers are then stored,
// clamped to the signed 32-bit range. 0 otherwise, and neither is touched.
[[nodiscard]] uint32_t ParseTemperaturePair(const char *text, int32_t *fahrenheit, int32_t *celsius);

} // namespace obsfeed
