/*
 * Turns text of uncertain encoding into well-formed UTF-8 and, on request, blanks its control
 * characters. ToUtf8 tests the whole text and converts it only when the test fails; CleanText does
 * that first and then walks the result one sequence at a time. SequenceLength serves both the test
 * and the walk, so the two agree on where a character ends.
 */
#include "sanitize.h"

namespace {

// Length of the well-formed UTF-8 sequence at text[i], 0 when it is not one.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII; 0x80 to
    // 0xBF are continuation bytes and cannot lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        // Keeps the code point at or below U+10FFFF, the last one Unicode has.
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // Has to come before the reads below; a sequence cut off by the end of the text counts as
    // malformed.
    if (i + length > text.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

// Code points of windows-1251's bytes 0x80 to 0xBF (0x98 has none); 0xC0
// to 0xFF are U+0410 to U+044F in order.
constexpr char16_t kWindows1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// U+0410 takes the two-byte branch: 0xC0 | 0x10 and 0x80 | 0x10 give 0xD0 0x90.
void AppendUtf8(std::string &out, char16_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// rp5 and the central bank send windows-1251, and their bytes reach the
// host unchanged; a value that is not UTF-8 is read as that encoding.
std::string FromWindows1251(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else if (byte < 0xC0)
            AppendUtf8(out, kWindows1251High[byte - 0x80]);
        else
            AppendUtf8(out, static_cast<char16_t>(0x0410 + (byte - 0xC0)));
    }
    return out;
}

} // namespace

// A single malformed byte sends the whole text through windows-1251, so valid multi-byte sequences
// beside it are converted byte by byte too.
std::string ToUtf8(std::string_view text) { return IsUtf8(text) ? std::string(text) : FromWindows1251(text); }

std::string CleanText(std::string_view raw, Controls controls) {
    std::string text = ToUtf8(raw);
    if (controls == Controls::Keep)
        return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = SequenceLength(text, i);
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // 0xC2 0x80 to 0xC2 0x9F are the controls U+0080 to U+009F; each becomes one space, while
        // 0xC2 0xA0, the no-break space, is kept.
        bool control = (length == 1 && (lead < 0x20 || lead == 0x7F)) ||
                       (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
        if (control)
            out += ' ';
        else
            out.append(text, i, length);
        // Not 0 here, since ToUtf8 left well-formed text, so the loop always moves on.
        i += length;
    }
    return out;
}

// Counts the bytes that are not continuation bytes, which gives code points and not screen
// columns: 0xD0 0x90 0x41 counts as 2.
std::size_t DisplayLength(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}
