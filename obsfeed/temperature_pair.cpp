#include "temperature_pair.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace obsfeed {

namespace {

// strtol in base 10, clamped to the signed 32-bit range (strtol itself
// saturates at the range of long). *end is where the conversion stopped;
// false when no digit was converted, so a missing number never reads as 0.
bool ConvertDegrees(const char *text, const char **end, int32_t *value) {
    char *stop = nullptr;
    long number = std::strtol(text, &stop, 10);
    if (stop == text)
        return false;
    if (number > INT32_MAX)
        number = INT32_MAX;
    else if (number < INT32_MIN)
        number = INT32_MIN;
    *value = static_cast<int32_t>(number);
    *end = stop;
    return true;
}

// strncmp stops at the terminator, so this never reads past the body.
bool Follows(const char *at, const char *expected) {
    return std::strncmp(at, expected, std::strlen(expected)) == 0;
}

} // namespace

uint32_t ParseTemperaturePair(const char *text, int32_t *fahrenheit, int32_t *celsius) {
    int32_t f = 0;
    int32_t c = 0;
    const char *at = text;
    if (!ConvertDegrees(at, &at, &f) || !Follows(at, " F ("))
        return 0;
    if (!ConvertDegrees(at + 4, &at, &c) || !Follows(at, " C"))
        return 0;
    *fahrenheit = f;
    *celsius = c;
    return 1;
}

} // namespace obsfeed
