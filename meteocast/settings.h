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

// A decimal number (optional sign, a point, an exponent; blanks around it
// allowed) within -limit..limit, written back with at most six decimals,
// trailing zeros left out ("55.75", "-0.5", "37"); the point is always
// ".", whatever the locale. False (out untouched) for anything else.
[[nodiscard]] bool ReadCoordinate(const char *text, double limit, char (&out)[kCoordinateSize]);

// The same form for a coordinate the service gave as a number.
[[nodiscard]] bool FormatCoordinate(double value, double limit, char (&out)[kCoordinateSize]);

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
