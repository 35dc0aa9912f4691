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
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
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

// A value cut at a byte limit may end inside a character: the bytes of
// that last character's start (a lead byte and fewer continuation bytes
// than it needs, each in range). 0 when the text does not end that way.
std::size_t CutCharacterTail(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        std::size_t start = text.size() - back;
        unsigned char byte = static_cast<unsigned char>(text[start]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: the lead is further back
        std::string_view tail = text.substr(start);
        std::size_t needed = byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                             : byte >= 0xF0 && byte <= 0xF4 ? 4 : 0;
        if (needed <= back)
            return 0;
        // The tail starts a well-formed sequence when the smallest bytes
        // allowed after it complete one.
        std::string completed(tail);
        while (completed.size() < needed) {
            bool second = completed.size() == 1;
            completed += second && byte == 0xE0 ? '\xA0' : second && byte == 0xF0 ? '\x90' : '\x80';
        }
        if (SequenceLength(completed, 0) != needed)
            return 0;
        return back;
    }
    return 0;
}

bool HasMultibyte(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

std::string ToUtf8(std::string_view text) {
    if (IsUtf8(text))
        return std::string(text);
    // A UTF-8 value cut inside its last character shows its readable part.
    // A lone lead byte after plain ASCII may as well be a windows-1251
    // letter, so that case needs UTF-8 elsewhere in the value.
    std::size_t cut = CutCharacterTail(text);
    std::string_view kept = text.substr(0, text.size() - cut);
    if (cut > 0 && IsUtf8(kept) && (cut >= 2 || HasMultibyte(kept)))
        return std::string(kept);
    return FromWindows1251(text);
}

std::string CleanText(std::string_view raw, Controls controls) {
    std::string text = ToUtf8(raw);
    if (controls == Controls::Keep)
        return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = SequenceLength(text, i);
        unsigned char lead = static_cast<unsigned char>(text[i]);
        bool control = (length == 1 && (lead < 0x20 || lead == 0x7F)) ||
                       (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) ||
                       HiddenControlAt(text, i) != 0;
        if (control)
            out += ' ';
        else
            out.append(text, i, length);
        i += length;
    }
    return out;
}

std::size_t DisplayLength(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

char32_t HiddenControlAt(std::string_view utf8, std::size_t i) {
    if (i + 3 > utf8.size() || static_cast<unsigned char>(utf8[i]) != 0xE2)
        return 0;
    unsigned char second = static_cast<unsigned char>(utf8[i + 1]), third = static_cast<unsigned char>(utf8[i + 2]);
    char32_t point = 0x2000 + ((second & 0x3F) << 6) + (third & 0x3F);
    if ((second == 0x80 && third >= 0xA8 && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9))
        return point; // U+2028, U+2029, U+202A to U+202E; U+2066 to U+2069
    return 0;
}
