/*
 * Dumps a JSON value compactly, then walks the bytes once more to escape the control characters
 * that the dump leaves raw.
 */
#include "json_line.h"

#include "sanitize.h"

namespace {

void AppendEscape(std::string &out, unsigned code) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(code >> shift) & 15];
}

} // namespace

std::string JsonLine(const OrderedJson &value) {
    // Invalid UTF-8 is replaced here instead of making dump throw.
    std::string dumped = value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    std::string out;
    out.reserve(dumped.size());
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(dumped[i]);
        unsigned char next = i + 1 < dumped.size() ? static_cast<unsigned char>(dumped[i + 1]) : 0;
        if (c == 0x7F) {
            AppendEscape(out, c);
        } else if (c == 0xC2 && next >= 0x80 && next < 0xA0) {
            // In UTF-8 the second byte after C2 equals the code point.
            AppendEscape(out, next);
            ++i;
        } else if (char32_t hidden = HiddenControlAt(dumped, i); hidden != 0) {
            AppendEscape(out, static_cast<unsigned>(hidden));
            // With the loop's own step this passes three bytes.
            i += 2;
        } else {
            out += dumped[i];
        }
    }
    return out + '\n';
}
