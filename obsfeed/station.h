// What obsfeed's entry points do for one station: the "ICAO" setting, the
// hourly download of the station's decoded report, and the result with the
// temperatures in the unit of the display. The exported entry points
// (entry_points.cpp) are thin wrappers over these.
#pragma once

#include <cstdint>

#include "instance.h"
#include "plugin.h"

namespace obsfeed {

constexpr char kStationKey[] = "ICAO";

// INIT_READY, INIT_NO_RESOURCE (no result list) or INIT_BAD_SETTINGS ("ICAO"
// missing or not exactly four ASCII letters).
[[nodiscard]] uint32_t Init(uint32_t settings, ObsInstance *station);
void Done(ObsInstance *station);
// Writes "ICAO" back, upper case; always 0.
uint32_t Store(ObsInstance *station, uint32_t settings);
// Copies the result list, then adds "Windchill", "Dew Point" and
// "Temperature"; 1 (and nothing added) when the copy fails.
[[nodiscard]] uint32_t GetResult(ObsInstance *station, const DisplayPrefs *prefs, uint32_t output);
// Downloads from http://<host>/... once an hour has passed since the last
// download (unsigned difference, so the counter may wrap); 1 when it did.
[[nodiscard]] uint32_t Update(ObsInstance *station, uint32_t cancelSem, const char *host);

// Sets key to value and suffix ("%d%s", cut to 15 characters), unless value
// is NO_TEMPERATURE.
void AddTemperatureField(uint32_t list, const char *key, const char *suffix, int32_t value);

} // namespace obsfeed
