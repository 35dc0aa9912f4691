// The settings: "latitude" and "longitude" in decimal degrees (both
// required, kept with four decimals at most), "days" (1 to 7, default 3),
// "hours" (0 to 48, default 0) and "contact" (printable ASCII, at most 127
// bytes), which goes into the User-Agent.
#pragma once

#include <cstdint>

#include "metno_instance.h"

namespace metnocast {

constexpr char kLatitudeKey[] = "latitude";
constexpr char kLongitudeKey[] = "longitude";
constexpr char kDaysKey[] = "days";
constexpr char kHoursKey[] = "hours";
constexpr char kContactKey[] = "contact";

// INIT_READY or INIT_BAD_SETTINGS.
[[nodiscard]] uint32_t ReadSettings(uint32_t settings, MetnoInstance &instance);

// Writes every setting back in its stored form ("contact" only when set).
void StoreSettings(const MetnoInstance &instance, uint32_t settings);

// "infohost-metnocast/0.1.1 (CONTACT)", or the module's own words without
// a contact, into out (size bytes).
void ComposeUserAgent(const MetnoInstance &instance, char *out, uint32_t size);

} // namespace metnocast
