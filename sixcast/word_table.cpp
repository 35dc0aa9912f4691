/*
 * Keeps one module-wide array of translated words, each an owned heap copy. MakeWordTable fills
 * it, FreeWordTable empties it, and readers go through WordText, which answers nullptr for a bad
 * index or a failed copy. The array has no lock, so making or freeing it must not overlap with
 * reading.
 */
#include "word_table.h"

#include <cstdlib>

#include "host_translation.h"
#include "owned_text.h"
#include "wind_direction.h"

namespace sixcast {

namespace {

// The eight directions first, in the frame's order.
const char *const kDefaults[kWordCount] = {
    kWindDirectionWords[kWindNorth],     kWindDirectionWords[kWindSouth],     kWindDirectionWords[kWindWest],
    kWindDirectionWords[kWindEast],      kWindDirectionWords[kWindNorthEast], kWindDirectionWords[kWindNorthWest],
    kWindDirectionWords[kWindSouthEast], kWindDirectionWords[kWindSouthWest], "m/sec",
    "rain",                              "snow with a rain",                  "snow",
    "mm Hg",
};

char *gWords[kWordCount] = {}; // module-wide, written only by Make/FreeWordTable

} // namespace

char *TranslateWord(const HostServices *host, const char *english) {
    char translation[kTranslationSize]; // every default word fits
    TranslateInto(host, english, translation, sizeof translation);
    return OwnedTextCopy(translation);
}

void MakeWordTable(const HostServices *host) {
    // On the first call the entries are null, and free does nothing with them.
    FreeWordTable();
    for (int32_t word = 0; word < kWordCount; ++word)
        gWords[word] = TranslateWord(host, kDefaults[word]);
}

void FreeWordTable() {
    for (char *&word : gWords) {
        std::free(word);
        // Lets a second call pass harmlessly and makes WordText report the word as absent instead
        // of returning a freed pointer.
        word = nullptr;
    }
}

// The pointer is valid only until the table is next made or freed.
const char *WordText(int32_t word) {
    return word >= 0 && word < kWordCount ? gWords[word] : nullptr;
}

int32_t WordIfPresent(int32_t word) {
    return WordText(word) != nullptr ? word : kNoWord;
}

} // namespace sixcast
