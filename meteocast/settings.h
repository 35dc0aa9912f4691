// The settings of an instance: "latitude" and "longitude" in decimal
// degrees, or "place", a name to look up; "days", 1 to 7 (default 3);
// "hours", 0 to 48 hourly steps (default 12); "air", eu, us or none
// (default); "wind", m/s, km/h, mph or kn, and "pressure", hPa, mmHg or
// inHg (by default those of the display's scale).
#pragma once

#include "coordinate_text.h"

#include <cstdint>

#include "meteocast_state.h"

namespace meteocast {

constexpr char kLatitudeKey[] = "latitude";
constexpr char kLongitudeKey[] = "longitude";
constexpr char kPlaceKey[] = "place";
constexpr char kDaysKey[] = "days";
constexpr char kHoursKey[] = "hours";
constexpr char kAirKey[] = "air";
constexpr char kWindKey[] = "wind";
constexpr char kPressureKey[] = "pressure";

// The settings' names of the units and indexes, in the order of their
// enumerations (the first, FromDisplay or None, has no name but "none").
extern const char *const kWindUnitNames[5];
extern const char *const kPressureUnitNames[4];
extern const char *const kAirIndexNames[3];

// Coordinates are read and written as the frame does (coordinate_text.h).
using ::FormatCoordinate;
using ::ReadCoordinate;

// "" gives kDefaultDays; else a whole number 1..kMaxDays. False for
// anything else.
[[nodiscard]] bool ReadDays(const char *text, uint32_t *days);

// "" gives kDefaultHours; else a whole number 0..kMaxHours.
[[nodiscard]] bool ReadHours(const char *text, uint32_t *hours);

// Fills the instance's place, coordinates and days from the settings
// list: both coordinates (the place, if given too, is kept beside them),
// or a place and neither coordinate. INIT_BAD_SETTINGS for anything else
// (the instance then holds nothing worth keeping), else INIT_READY.
uint32_t ReadSettings(uint32_t settings, MeteocastInstance &instance);

// Sets the keys that ReadSettings reads, as the instance holds them now:
// the place when there is one, the coordinates once known, the days.
void StoreSettings(const MeteocastInstance &instance, uint32_t settings);

} // namespace meteocast
