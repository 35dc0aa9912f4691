// Whether a record's text field holds its terminator within its size.
#pragma once

#include <cstddef>
#include <cstring>

template <std::size_t N> bool Terminated(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}
