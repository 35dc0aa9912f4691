// ASCII-only text helpers: header names compare the way HTTP compares them,
// whatever the process's locale says about letters.
#pragma once

#include <string_view>

namespace ecshttp {

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace ecshttp
