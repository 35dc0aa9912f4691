/*
 * Maps the document's codes to word table indexes by comparing raw bytes. A direction is tried as
 * a single letter, then as two adjacent letters and last as a hyphenated pair.
 */
#include "forecast_words.h"

#include <cstring>

namespace sixcast {

namespace {

// The Cyrillic capitals of code page 1251.
constexpr char kEs = '\xD1'; // north
constexpr char kYu = '\xDE'; // south
constexpr char kZe = '\xC7'; // west
constexpr char kVe = '\xC2'; // east

// The north or south letter must come first; the reverse order gives kNoWord.
int32_t QuarterWord(char northSouth, char eastWest) {
    if (northSouth == kEs && eastWest == kVe)
        return kNorthEast;
    if (northSouth == kEs && eastWest == kZe)
        return kNorthWest;
    if (northSouth == kYu && eastWest == kVe)
        return kSouthEast;
    if (northSouth == kYu && eastWest == kZe)
        return kSouthWest;
    return kNoWord;
}

} // namespace

int32_t DirectionWord(const char *text) {
    std::size_t length = std::strlen(text);
    if (length == 1) {
        switch (text[0]) {
        case kEs: return kNord;
        case kYu: return kSouth;
        case kZe: return kWest;
        case kVe: return kEast;
        default: return kNoWord;
        }
    }
    // An empty text ends here, before text[1] is read.
    if (length < 2)
        return kNoWord;
    // A hyphenated text fails this test, because its second byte is '-', and goes on to the next
    // one.
    int32_t pair = QuarterWord(text[0], text[1]);
    if (pair != kNoWord)
        return pair;
    if (length == 3 && text[1] == '-')
        return QuarterWord(text[0], text[2]);
    return kNoWord;
}

int32_t FallsWord(const char *text) {
    // An empty text has its terminator here and takes the default.
    switch (text[0]) {
    case '1': return kRain;
    case '2': return kSnowWithRain;
    case '3': return kSnow;
    default: return kNoWord;
    }
}

} // namespace sixcast
