/*
 * Appends pieces to an address, either percent-encoded or as they stand. Both functions find the
 * end of url themselves and empty it on failure, so a cut address is never left behind.
 */
#include "query_value.h"

#include <cstring>

#include "text.h"

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

bool AppendQueryValue(char *url, std::size_t size, const char *value) {
    static const char kHex[] = "0123456789ABCDEF";
    if (size == 0)
        return false;
    std::size_t length = strnlen(url, size);
    // Without a terminator within size there is no end to append at.
    if (length >= size) {
        url[0] = '\0';
        return false;
    }
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(value); *c != '\0'; ++c) {
        std::size_t need = IsUnreserved(*c) ? 1 : 3;
        // Equality is refused too, as the terminator needs a byte: length 7 and need 3 do not fit
        // size 10.
        if (length + need >= size) {
            url[0] = '\0';
            return false;
        }
        if (need == 1) {
            url[length++] = static_cast<char>(*c);
        } else {
            url[length++] = '%';
            // The high four bits come first: byte 0xC3 becomes "%C3".
            url[length++] = kHex[*c >> 4];
            url[length++] = kHex[*c & 0x0F];
        }
    }
    url[length] = '\0';
    return true;
}

bool AppendAddressText(char *url, std::size_t size, const char *text) {
    std::size_t before = strnlen(url, size);
    // TextAppend returns the length it reached, so less than the full sum means the text was cut.
    if (TextAppend(url, size, text) != before + std::strlen(text)) {
        url[0] = '\0';
        return false;
    }
    return true;
}
