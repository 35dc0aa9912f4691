// Hands a text out into a caller's fixed-size buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace ecshttp {

// Stores at most size - 1 bytes of text and a terminating zero (nothing
// when size is 0).
inline void CopyCut(char *buffer, uint32_t size, std::string_view text) {
    if (buffer == nullptr || size == 0)
        return;
    std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

} // namespace ecshttp
