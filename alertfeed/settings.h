// The settings of an instance: "source" (nws or meteoalarm); for nws
// "latitude" and "longitude" in decimal degrees (or "place", a name looked
// up once); for meteoalarm "country"
// (the feed's name, such as "germany") and "region" (an area name as the
// national service writes it, or its EMMA_ID or NUTS code) and optionally
// "language" ("en"); for both "contact", the address the User-Agent names.
#pragma once

#include <cstdint>

#include "alertfeed_state.h"

namespace alertfeed {

constexpr char kSourceKey[] = "source";
constexpr char kLatitudeKey[] = "latitude";
constexpr char kLongitudeKey[] = "longitude";
constexpr char kPlaceKey[] = "place";
constexpr char kCountryKey[] = "country";
constexpr char kRegionKey[] = "region";
constexpr char kLanguageKey[] = "language";
constexpr char kContactKey[] = "contact";

// Fills the instance's settings from the list. INIT_BAD_SETTINGS for a
// source that is neither, a source's keys missing or malformed, a value
// too long to keep; else INIT_READY.
uint32_t ReadSettings(uint32_t settings, AlertfeedInstance &instance);

// Sets the keys that ReadSettings reads, as the instance holds them (the
// coordinates of a place once it has been looked up).
void StoreSettings(const AlertfeedInstance &instance, uint32_t settings);

// "alertfeed/0.1.1 (Morvane weather plug-ins for infohost; CONTACT)", the
// contact left out when there is none.
void FormatUserAgent(const char *contact, char *out, uint32_t size);

} // namespace alertfeed
