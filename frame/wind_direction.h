// The eight wind directions in the family's own words, in the order of
// sixcast's word table, and the direction of a bearing in degrees.
#pragma once

#include <cstdint>

enum WindDirection : int32_t {
    kWindNorth,
    kWindSouth,
    kWindWest,
    kWindEast,
    kWindNorthEast,
    kWindNorthWest,
    kWindSouthEast,
    kWindSouthWest,
    kWindDirectionCount
};

// The untranslated words; "nord" is the family's own spelling.
inline constexpr const char *kWindDirectionWords[kWindDirectionCount] = {
    "nord", "south", "west", "east", "north-east", "north-west", "south-east", "south-west",
};

// The direction of a bearing (0 north, 90 east), in sectors of 45 degrees
// centred on each direction; any finite value, taken modulo 360.
WindDirection WindDirectionOfDegrees(double degrees);
