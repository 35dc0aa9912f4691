#include "currency_list.h"

#include <cstring>

#include "text.h"

namespace ratefeed {

void ParseCurrencyList(const char *text, uint32_t *count, char (*codes)[kCodeEntrySize]) {
    std::memset(codes, 0, kMaxCodes * kCodeEntrySize);
    *count = 0;
    if (text[0] == '*')
        return; // every currency; the rest does not count
    const char *at = text;
    while (*count < kMaxCodes) {
        while (*at == ' ')
            ++at;
        if (*at == '\0')
            break;
        std::size_t length = std::strcspn(at, " ");
        TextCopyN(codes[*count], kCodeEntrySize, at, length);
        ++*count;
        at += length;
    }
}

void FormatCurrencyList(uint32_t count, const char (*codes)[kCodeEntrySize], char *out, uint32_t size) {
    if (count == 0) {
        TextCopy(out, size, "*");
        return;
    }
    out[0] = '\0';
    for (uint32_t i = 0; i < count && i < kMaxCodes; ++i) {
        char code[kCodeEntrySize + 1];
        TextCopyN(code, sizeof code, codes[i], kCodeEntrySize);
        TextAppend(out, size, code);
        TextAppend(out, size, " ");
    }
}

} // namespace ratefeed
