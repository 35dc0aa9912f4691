// The "cbr.list" setting: "*" for every currency, or currency codes
// separated by runs of spaces.
#pragma once

#include <cstdint>

#include "rate_instance.h"

namespace ratefeed {

constexpr char kListKey[] = "cbr.list";
constexpr uint32_t kListSize = 128;   // the setting as read, at most 127 characters
constexpr uint32_t kStoredListSize = 81; // twenty codes, each with its space

// Sets *count and codes from text: no codes when text starts with "*" or
// holds no token; else the first three characters of each of the first
// twenty tokens, zero-filled to four bytes.
void ParseCurrencyList(const char *text, uint32_t *count, char (*codes)[kCodeEntrySize]);

// The setting in its stored form: "*", or every code followed by one space.
void FormatCurrencyList(uint32_t count, const char (*codes)[kCodeEntrySize], char *out, uint32_t size);

} // namespace ratefeed
