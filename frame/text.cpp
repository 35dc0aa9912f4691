/*
 * Bounded text functions for fixed buffers: copy, append, format and fill. TextCopy, TextAppend
 * and TextAppendUtf8 end in TextCopyN, which cuts at size - 1 bytes and terminates; the UTF-8
 * functions also keep a cut from leaving part of a character. Except for TextFill, a nonzero size
 * yields a terminated text.
 */
#include "text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::size_t TextCopyN(char *dst, std::size_t size, const char *src, std::size_t n) {
    if (size == 0)
        return 0;
    std::size_t len = 0;
    // The limits are tested before src[len] is read, so src needs no terminator when n is its
    // length.
    while (len < n && len < size - 1 && src[len] != '\0')
        ++len;
    // memmove allows src and dst to overlap.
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
    // Searching only size - 1 bytes keeps used below size, so at least the terminator has room
    // even if dst was not terminated.
    std::size_t used = strnlen(dst, size - 1);
    return used + TextCopy(dst + used, size - used, src);
}

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Bytes of the sequence a lead byte opens; 0 for a byte no sequence
// starts with.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only open overlong forms, and bytes above 0xF4 would pass the last
    // Unicode code point; both yield 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool IsWellFormedUtf8(const char *text) {
    const auto *at = reinterpret_cast<const unsigned char *>(text);
    while (*at != '\0') {
        std::size_t length = SequenceLength(*at);
        if (length == 0)
            return false;
        for (std::size_t i = 1; i < length; ++i)
            if (!IsContinuation(at[i]))
                return false; // the terminator is no continuation either
        at += length;
    }
    return true;
}

} // namespace

std::size_t TextAppendUtf8(char *dst, std::size_t size, const char *src) {
    if (size == 0)
        return 0;
    std::size_t used = strnlen(dst, size - 1);
    std::size_t room = size - 1 - used;
    std::size_t length = std::strlen(src);
    // Only well-formed UTF-8 is cut at a character; a text in another encoding is cut at the byte.
    if (length > room && IsWellFormedUtf8(src)) {
        length = room;
        // With room 2, the bytes 61 C3 A9 have the continuation A9 at index 2, so length drops to
        // 1 and only 61 is copied.
        while (length > 0 && IsContinuation(static_cast<unsigned char>(src[length])))
            --length; // src[length] is the first byte left out
    }
    return used + TextCopyN(dst + used, size - used, src, length);
}

std::size_t TextDropCutCharacter(char *text) {
    auto *at = reinterpret_cast<unsigned char *>(text);
    bool wide = false; // a whole character of two bytes or more seen
    while (*at != '\0') {
        std::size_t length = SequenceLength(*at);
        if (length == 0)
            return std::strlen(text);
        std::size_t whole = 1;
        while (whole < length && IsContinuation(at[whole]))
            ++whole;
        if (whole < length) {
            // A lone high byte at the end may be a letter of a single-byte encoding, so it is
            // removed only after a complete multi-byte character has shown the text to be UTF-8.
            if (at[whole] != '\0' || !wide)
                return std::strlen(text); // broken inside, or not known to be UTF-8
            *at = '\0'; // the start of a character the cut left
            return static_cast<std::size_t>(reinterpret_cast<char *>(at) - text);
        }
        wide = wide || length > 1;
        at += length;
    }
    return static_cast<std::size_t>(reinterpret_cast<char *>(at) - text);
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
    // vsnprintf returns the length it wanted to write: 12 characters for size 8 are reported as
    // the 7 stored.
    return static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size - 1;
}

std::size_t TextFill(char *dst, std::size_t room, const char *src) {
    std::size_t len = strnlen(src, room);
    std::memmove(dst, src, len);
    // Fills the rest of the field with zeros; a src of room bytes or more leaves no terminator.
    std::memset(dst + len, 0, room - len);
    return len;
}
