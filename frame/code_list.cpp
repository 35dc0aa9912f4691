/*
 * Converts between the text of a code list and fixed four-byte entries, with a count of 0 standing
 * for every currency in both directions.
 */
#include "code_list.h"

#include <cstring>

#include "text.h"

void ParseCodeList(const char *text, uint32_t max, uint32_t *count, char (*codes)[kCodeListEntrySize]) {
    std::memset(codes, 0, max * kCodeListEntrySize);
    *count = 0;
    if (text[0] == '*')
        return; // every currency; the rest does not count
    const char *at = text;
    while (*count < max) {
        while (*at == ' ')
            ++at;
        if (*at == '\0')
            break;
        std::size_t length = std::strcspn(at, " ");
        // The size of four keeps three characters and a terminator, so "EURO" is stored as "EUR";
        // the scan still moves past the whole token.
        TextCopyN(codes[*count], kCodeListEntrySize, at, length);
        ++*count;
        at += length;
    }
}

void FormatCodeList(uint32_t count, uint32_t max, const char (*codes)[kCodeListEntrySize], char *out,
                    uint32_t size) {
    if (count == 0) {
        TextCopy(out, size, "*");
        return;
    }
    out[0] = '\0';
    for (uint32_t i = 0; i < count && i < max; ++i) {
        char code[kCodeListEntrySize + 1];
        TextCopyN(code, sizeof code, codes[i], kCodeListEntrySize);
        TextAppend(out, size, code);
        // The space left after the last code does no harm, as ParseCodeList skips blanks.
        TextAppend(out, size, " ");
    }
}
