#include "text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::size_t TextCopyN(char *dst, std::size_t size, const char *src, std::size_t n) {
    if (size == 0)
        return 0;
    std::size_t len = 0;
    while (len < n && len < size - 1 && src[len] != '\0')
        ++len;
    std::memmove(dst, src, len);
    dst[len] = '\0';
    return len;
}

std::size_t TextCopy(char *dst, std::size_t size, const char *src) {
    return TextCopyN(dst, size, src, SIZE_MAX);
}

std::size_t TextAppend(char *dst, std::size_t size, const char *src) {
    if (size == 0)
        return 0;
    std::size_t used = strnlen(dst, size - 1);
    return used + TextCopy(dst + used, size - used, src);
}

std::size_t TextFormat(char *dst, std::size_t size, const char *format, ...) {
    if (size == 0)
        return 0;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(dst, size, format, args);
    va_end(args);
    if (n < 0) {
        dst[0] = '\0';
        return 0;
    }
    return static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size - 1;
}

std::size_t TextFill(char *dst, std::size_t room, const char *src) {
    std::size_t len = strnlen(src, room);
    std::memmove(dst, src, len);
    std::memset(dst + len, 0, room - len);
    return len;
}
