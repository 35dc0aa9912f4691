#include "decimal.h"

#include <cerrno>
#include <cstdlib>

namespace {

// What the standard conversion reads: white space, an optional sign, then
// the digits up to the first non-digit.
struct Decimal {
    bool negative;
    bool overflow; // beyond 32 bits
    uint32_t magnitude;
    const char *end;
};

bool ParseDecimal(const char *text, Decimal *decimal) {
    const char *at = text;
    while (*at == ' ' || (*at >= '\t' && *at <= '\r'))
        ++at;
    decimal->negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    if (*at < '0' || *at > '9')
        return false; // no digit: nothing converted, even after a sign
    int saved = errno;
    errno = 0;
    char *stop = nullptr;
    unsigned long long magnitude = std::strtoull(at, &stop, 10);
    decimal->overflow = errno == ERANGE || magnitude > UINT32_MAX;
    errno = saved;
    decimal->magnitude = static_cast<uint32_t>(magnitude);
    decimal->end = stop;
    return true;
}

} // namespace

bool ReadUnsigned(const char *text, uint32_t *value, const char **end) {
    Decimal decimal{};
    if (!ParseDecimal(text, &decimal))
        return false;
    // A minus sign negates in the 32-bit unsigned type; a value beyond 32
    // bits gives the largest one, whatever its sign.
    *value = decimal.overflow ? UINT32_MAX : decimal.negative ? 0u - decimal.magnitude : decimal.magnitude;
    *end = decimal.end;
    return true;
}

bool ReadLocationId(const char *text, uint32_t *value) {
    Decimal decimal{};
    if (!ParseDecimal(text, &decimal) || decimal.negative || decimal.overflow)
        return false;
    *value = decimal.magnitude;
    return true;
}

