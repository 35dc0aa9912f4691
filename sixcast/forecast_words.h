// How the forecast document's codes map to words of the word table.
#pragma once

#include <cstdint>

#include "word_table.h"

namespace sixcast {

// A wind direction in code page 1251 capitals: one letter (С Ю З В) or
// the hyphenated pair (С-В ...) as the whole text, or a two-letter pair
// (СВ СЗ ЮВ ЮЗ) as the first two bytes whatever follows. kNoWord for
// anything else.
int32_t DirectionWord(const char *text);

// Precipitation by the first character: 1 rain, 2 snow with a rain,
// 3 snow; kNoWord for anything else.
int32_t FallsWord(const char *text);

} // namespace sixcast
