// The settings of an instance: "latitude" and "longitude" in decimal
// degrees, or "place", a name to look up; "days", 1 to 7 (default 3).
#pragma once

#include <cstdint>

#include "meteocast_state.h"

namespace meteocast {

constexpr char kLatitudeKey[] = "latitude";
constexpr char kLongitudeKey[] = "longitude";
constexpr char kPlaceKey[] = "place";
constexpr char kDaysKey[] = "days";

// "" gives kDefaultDays; else a whole number 1..kMaxDays. False for
// anything else.
[[nodiscard]] bool ReadDays(const char *text, uint32_t *days);

// Fills the instance's place, coordinates and days from the settings
// list: both coordinates (the place, if given too, is kept beside them),
// or a place and neither coordinate. INIT_BAD_SETTINGS for anything else
// (the instance then holds nothing worth keeping), else INIT_READY.
uint32_t ReadSettings(uint32_t settings, MeteocastInstance &instance);

// Sets the keys that ReadSettings reads, as the instance holds them now:
// the place when there is one, the coordinates once known, the days.
void StoreSettings(const MeteocastInstance &instance, uint32_t settings);

} // namespace meteocast
