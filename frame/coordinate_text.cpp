/*
 * Turns setting texts into checked numbers. ReadCoordinate trims and parses a decimal, then hands
 * it to FormatCoordinate, which checks the range and writes it back without trailing zeros;
 * ReadWholeSetting applies the same trimming to whole numbers. On failure these three return false
 * and leave the output untouched.
 */
#include "coordinate_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "text.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

void TrimBlanks(const char *text, const char **begin, const char **end) {
    *begin = text;
    *end = text + std::strlen(text);
    while (*begin < *end && IsBlank(**begin))
        ++*begin;
    while (*end > *begin && IsBlank((*end)[-1]))
        --*end;
}

bool FormatCoordinate(double value, double limit, char (&out)[kCoordinateSize], int decimals) {
    if (!std::isfinite(value) || value < -limit || value > limit || decimals < 1 || decimals > kCoordinateDecimals)
        return false;
    if (value == 0.0)
        value = 0.0; // no "-0"
    char text[kCoordinateSize];
    // to_chars writes no terminator, so one byte is held back for it.
    auto [end, error] = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return false;
    // At least one decimal has been printed, so the zeros stripped here are fractional: "10.50"
    // becomes "10.5" and "10.00" becomes "10", not "1".
    while (end > text && end[-1] == '0')
        --end;
    if (end > text && end[-1] == '.')
        --end;
    *end = '\0';
    if (std::strcmp(text, "-0") == 0) // a tiny negative value rounded away
        TextCopy(text, sizeof text, "0");
    TextCopy(out, sizeof out, text);
    return true;
}

bool ReadCoordinate(const char *text, double limit, char (&out)[kCoordinateSize], int decimals) {
    const char *begin = nullptr;
    const char *end = nullptr;
    TrimBlanks(text, &begin, &end);
    // from_chars does not accept a leading plus, so it is skipped by hand.
    bool plus = begin < end && *begin == '+';
    if (plus)
        ++begin;
    if (begin == end || (plus && *begin == '-') ||
        (*begin != '-' && *begin != '.' && (*begin < '0' || *begin > '9')))
        return false; // one sign at most, and no "nan" or "inf"
    double value = 0;
    auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || stop != end)
        return false;
    return FormatCoordinate(value, limit, out, decimals);
}

bool ReadWholeSetting(const char *text, uint32_t low, uint32_t high, uint32_t fallback, uint32_t *out) {
    const char *begin = nullptr;
    const char *end = nullptr;
    TrimBlanks(text, &begin, &end);
    // The fallback is taken as given, without the check against low and high.
    if (begin == end) {
        *out = fallback;
        return true;
    }
    uint32_t value = 0;
    // A minus sign or a value beyond 32 bits makes from_chars fail, so "-1" does not wrap round to
    // a large number.
    auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || value < low || value > high)
        return false;
    *out = value;
    return true;
}
