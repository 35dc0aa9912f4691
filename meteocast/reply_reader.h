// Reads the service's replies: the forecast and the air quality into the
// instance's records, the best match of a place look-up, and the
// explanation the service gives with a refusal. Callable on any file, for
// tests and fuzzing; nothing is translated here (GetResult words it).
#pragma once

#include "place_lookup.h"

#include <cstdint>

#include "meteocast_state.h"

namespace meteocast {

// The untranslated names of the pollens, in the order of AirRecord.
extern const char *const kPollenNames[kPollenKinds];

// Replaces the records with what the reply holds: the current weather, up
// to instance->hours hourly steps after the current time, and up to
// instance->days days (the length of "daily.time", cut there). A reply
// without a "current", "hourly" or "daily" object leaves no record, so the
// host shows that there was no data.
void ReadForecastReply(MeteocastInstance *instance, const char *fileName);

// The air record from the "current" object of an air-quality reply (the
// index instance->air names); airCount 0 without one.
void ReadAirReply(MeteocastInstance *instance, const char *fileName);

// The place look-up's reply (place_lookup.h), as the frame reads it, with
// the name shown.
using ::PlaceReply;
inline PlaceReply ReadPlaceReply(const char *fileName, char (&latitude)[kCoordinateSize],
                                 char (&longitude)[kCoordinateSize], char (&shown)[kPlaceShownSize]) {
    return ::ReadPlaceReply(fileName, latitude, longitude, shown, sizeof shown);
}

// The "reason" of an {"error": true, "reason": ...} reply, cut to size;
// false when the file holds no such reply.
[[nodiscard]] bool ReadServiceReason(const char *fileName, char *text, uint32_t size);

} // namespace meteocast
