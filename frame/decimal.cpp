#include "decimal.h"

#include <cerrno>
#include <cstdlib>

bool ReadUnsigned(const char *text, uint32_t *value, const char **end) {
    const char *at = text;
    while (*at == ' ' || (*at >= '\t' && *at <= '\r'))
        ++at;
    bool negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    if (*at < '0' || *at > '9')
        return false; // no digit: nothing converted, even after a sign
    int saved = errno;
    char *stop = nullptr;
    unsigned long long magnitude = std::strtoull(at, &stop, 10);
    bool overflow = errno == ERANGE || magnitude > UINT32_MAX;
    errno = saved;
    // A minus sign negates in the 32-bit unsigned type; a value beyond 32
    // bits gives the largest one, whatever its sign.
    uint32_t converted = static_cast<uint32_t>(magnitude);
    *value = overflow ? UINT32_MAX : negative ? 0u - converted : converted;
    *end = stop;
    return true;
}
