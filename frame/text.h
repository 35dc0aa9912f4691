// Sized text helpers: every copy and format into a fixed buffer goes
// through these. They always terminate (size >= 1) and cut to fit.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies src into dst (at most size - 1 bytes); returns the bytes stored.
std::size_t TextCopy(char *dst, std::size_t size, const char *src);

// Copies the first n bytes of src (or fewer at a terminator); returns the
// bytes stored.
std::size_t TextCopyN(char *dst, std::size_t size, const char *src, std::size_t n);

// Appends src behind the text already in dst; returns the new length.
std::size_t TextAppend(char *dst, std::size_t size, const char *src);

// TextAppend for a text that may be UTF-8 (a translation): when src is
// well-formed UTF-8 and does not fit, it is cut before the character that
// would be split. Any other text is cut at the byte, as TextAppend does.
std::size_t TextAppendUtf8(char *dst, std::size_t size, const char *src);

// A text cut at a byte limit may end inside a UTF-8 character: when text
// is well-formed UTF-8 with at least one character of two bytes or more,
// but for the start of a last character cut short, that start is dropped.
// Any other text (windows-1251, plain ASCII) stays as it is. Returns the
// length of the text.
std::size_t TextDropCutCharacter(char *text);

// snprintf into dst, cut to size - 1; returns the bytes stored (0 when the
// format fails).
std::size_t TextFormat(char *dst, std::size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// Copies at most room bytes of src into dst and fills the rest of the room
// with zero bytes; a text that fills the room gets no terminator, so the
// caller's buffer must end behind it. Returns the bytes of text stored.
std::size_t TextFill(char *dst, std::size_t room, const char *src);
