/*
 * Converts the currency setting both ways through the shared code list functions, with kMaxCodes
 * as the limit.
 */
#include "currency_list.h"

#include "code_list.h"

namespace ratefeed {

// The code arrays are passed on as they are, so both entry sizes must agree.
static_assert(kCodeEntrySize == kCodeListEntrySize);

void ParseCurrencyList(const char *text, uint32_t *count, char (*codes)[kCodeEntrySize]) {
    ParseCodeList(text, kMaxCodes, count, codes);
}

void FormatCurrencyList(uint32_t count, const char (*codes)[kCodeEntrySize], char *out, uint32_t size) {
    FormatCodeList(count, kMaxCodes, codes, out, size);
}

} // namespace ratefeed
