// Coordinates as the forecast modules keep them: decimal degrees with "."
// whatever the locale, within a limit, at most a given number of decimals
// (meteocast keeps six, metnocast four, as its service asks), no "-0".
#pragma once

#include <cstddef>

constexpr std::size_t kCoordinateTextSize = 16; // "-179.123456"

// value as text into out (kCoordinateTextSize bytes), rounded to decimals,
// trailing zeros dropped; false (out untouched) when value is not finite
// or beyond -limit..limit.
[[nodiscard]] bool FormatCoordinateText(double value, double limit, int decimals, char *out);

// A setting's text (blanks around it, one "+" or "-", digits with "."), as
// FormatCoordinateText writes it; false for anything else.
[[nodiscard]] bool ReadCoordinateText(const char *text, double limit, int decimals, char *out);
