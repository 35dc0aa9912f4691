/*
 * Cuts a header line at its first colon into two views that point into the caller's text, so
 * nothing is copied and the result is valid only as long as that text.
 */
#include "header_line.h"

#include <cstring>

#include "ascii.h"

namespace ecshttp {

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool ParseHeaderLine(const char *text, std::size_t length, HeaderLine *line) {
    if (text == nullptr)
        return false;
    std::string_view all(text, strnlen(text, length));

    std::size_t colon = all.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view name = TrimBlanks(all.substr(0, colon)); // may be empty: a key like any other

    std::string_view value = all.substr(colon + 1);
    while (!value.empty() && IsBlank(value.front()))
        value.remove_prefix(1);
    // Only line-end characters are cut here, so blanks before them stay part of the value, unlike
    // those around the name.
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
        value.remove_suffix(1);

    line->name = name;
    line->value = value;
    return true;
}

} // namespace ecshttp
