// The instance record of obsfeed: the block the host allocates with the
// size GetInfo announces and hands to every entry point. Plain data; Init
// sets every field the module uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "plugin.h"

constexpr std::size_t kStationCodeLength = 4; // ICAO code: four letters

struct ObsInstance {
    char station[kStationCodeLength]; // upper-case ASCII letters, no terminator
    uint32_t lastFetch;               // SysMsCount when the last download started, ms
    uint32_t headers;                 // request header list, FIELD_LIST_NONE when it could not be made
    int32_t temperatureF;             // NO_TEMPERATURE (1000) = no value, in all six
    int32_t temperatureC;
    int32_t windchillF;
    int32_t windchillC;
    int32_t dewPointF;
    int32_t dewPointC;
    uint32_t results;                 // "Updated" and the report's lines, or "ERROR", or nothing
};

static_assert(std::is_standard_layout_v<ObsInstance> && std::is_trivial_v<ObsInstance>,
              "the host allocates the record as raw bytes");
static_assert(sizeof(ObsInstance) == 40, "four letters and nine 32-bit fields");

// No value in any of the six, as after Init and before every download.
inline void ResetTemperatures(ObsInstance *station) {
    station->temperatureF = station->temperatureC = NO_TEMPERATURE;
    station->windchillF = station->windchillC = NO_TEMPERATURE;
    station->dewPointF = station->dewPointC = NO_TEMPERATURE;
}
