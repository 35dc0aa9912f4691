// Splits one header line "name: value" into its parts.
#pragma once

#include <cstddef>
#include <string_view>

namespace ecshttp {

struct HeaderLine {
    std::string_view name;
    std::string_view value;
};

// Reads the first length bytes of text (fewer at a zero byte). The name is
// the text before the first colon without surrounding blanks, the value the
// rest without leading blanks and without a trailing line end (CR, LF).
// Returns false for a line without a colon; an empty name is a name.
[[nodiscard]] bool ParseHeaderLine(const char *text, std::size_t length, HeaderLine *line);

} // namespace ecshttp
