// The thirteen fixed words of sixcast, translated by the host once per
// loaded module: eight wind directions, the speed unit, three kinds of
// precipitation and the pressure unit.
#pragma once

#include <cstdint>

#include "plugin.h"

namespace sixcast {

// Entries of the word table, in table order.
enum Word : int32_t {
    kNord,
    kSouth,
    kWest,
    kEast,
    kNorthEast,
    kNorthWest,
    kSouthEast,
    kSouthWest,
    kMetresPerSecond,
    kRain,
    kSnowWithRain,
    kSnow,
    kMillimetresHg,
    kWordCount
};
constexpr int32_t kNoWord = -1;

constexpr uint32_t kTranslationSize = 128; // slot 0's buffer

// An owned copy (free()) of the host's translation of english, or of
// english itself when the host has none; nullptr when no copy could be
// allocated.
[[nodiscard]] char *TranslateWord(const HostServices *host, const char *english);

// Fills the module's table in table order; a word whose copy failed is
// absent. Frees an earlier table first.
void MakeWordTable(const HostServices *host);
// Frees every present word.
void FreeWordTable();

// The word's text; nullptr when the word is absent or the index is none
// or out of range.
const char *WordText(int32_t word);
// The word if it is present in the table, else kNoWord (also for kNoWord).
int32_t WordIfPresent(int32_t word);

} // namespace sixcast
