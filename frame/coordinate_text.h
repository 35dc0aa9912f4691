// Numbers as the settings hold them: decimal degrees read from a
// setting's text or formatted from a number a service gave (meteocast,
// alertfeed, metnocast), and whole numbers such as a count of days.
#pragma once

#include <cstdint>

constexpr uint32_t kCoordinateSize = 16; // "-179.123456"
constexpr int kCoordinateDecimals = 6;   // about 0.1 m

// A decimal number (optional sign, a point, an exponent; blanks around it
// allowed) within -limit..limit, written back with at most decimals
// decimals, trailing zeros left out ("55.75", "-0.5", "37"); the point is
// always ".", whatever the locale. False (out untouched) for anything else.
[[nodiscard]] bool ReadCoordinate(const char *text, double limit, char (&out)[kCoordinateSize],
                                  int decimals = kCoordinateDecimals);

// The same form for a coordinate given as a number, with at most decimals
// decimals (1 to 6).
[[nodiscard]] bool FormatCoordinate(double value, double limit, char (&out)[kCoordinateSize],
                                    int decimals = kCoordinateDecimals);

// The text between leading and trailing blanks (spaces and tabs).
void TrimBlanks(const char *text, const char **begin, const char **end);

// A setting's whole number in low..high (blanks around it allowed), or
// fallback for an empty one. False (out untouched) for anything else.
[[nodiscard]] bool ReadWholeSetting(const char *text, uint32_t low, uint32_t high, uint32_t fallback, uint32_t *out);
