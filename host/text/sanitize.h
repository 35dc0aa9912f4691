// Values come from documents and status lines the host does not control:
// they may hold control characters and bytes that are not UTF-8 (the
// services send windows-1251). Everything shown goes through here first.
#pragma once

#include <string>
#include <string_view>

enum class Controls {
    ToSpace, // text formats: a control character can neither start a line nor drive the terminal
    Keep,    // JSON: the encoder escapes them
};

// Valid UTF-8: a text that is not well-formed UTF-8 is read as
// windows-1251 (the 8-bit encoding of the services' documents; its one
// unassigned byte becomes U+FFFD). With ToSpace, C0 controls, DEL, the C1
// controls (U+0080 to U+009F), the bidirectional controls and the line and
// paragraph separators (see HiddenControlAt) become one space each.
std::string CleanText(std::string_view text, Controls controls);

// The text itself when it is well-formed UTF-8, else read as windows-1251.
// A text that is UTF-8 but for an incomplete last character (a value cut
// at a byte limit) loses that character instead.
std::string ToUtf8(std::string_view text);

// Code points of a valid UTF-8 text (for aligning labels).
std::size_t DisplayLength(std::string_view utf8);

// The code point of the character at utf8[i] when it is one that reorders
// or breaks the text around it without showing itself: U+2028, U+2029,
// U+202A to U+202E and U+2066 to U+2069. 0 otherwise.
char32_t HiddenControlAt(std::string_view utf8, std::size_t i);
