// A list of currency codes as a setting gives it: "*" for every currency,
// or codes separated by runs of spaces, each kept in four zero-filled
// bytes (ratefeed's "cbr.list", ecbrates' "list").
#pragma once

#include <cstdint>

constexpr uint32_t kCodeListEntrySize = 4; // a code of up to three characters, zero-filled

// Sets *count and codes (max entries) from text: no codes when text
// starts with "*" or holds no token; else the first three characters of
// each of the first max tokens.
void ParseCodeList(const char *text, uint32_t max, uint32_t *count, char (*codes)[kCodeListEntrySize]);

// The list in its stored form: "*", or every code followed by one space.
void FormatCodeList(uint32_t count, uint32_t max, const char (*codes)[kCodeListEntrySize], char *out,
                    uint32_t size);
