// The "ICAO" setting: one to kMaxStations station codes of four letters
// or digits (the first a letter), separated by blanks or commas, kept in
// capitals.
#pragma once

#include <cstdint>

#include "metar_instance.h"

namespace metarfeed {

constexpr char kStationKey[] = "ICAO";

// INIT_READY, or INIT_BAD_SETTINGS when the setting is absent, holds no
// code, more than kMaxStations or one that is not a station code.
[[nodiscard]] uint32_t ReadSettings(uint32_t settings, MetarInstance &instance);

// Writes "ICAO" back: the codes separated by single blanks.
void StoreSettings(const MetarInstance &instance, uint32_t settings);

} // namespace metarfeed
