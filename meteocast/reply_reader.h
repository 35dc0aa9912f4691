// Reads the service's replies: the forecast into the instance's records,
// the best match of a place look-up, and the explanation the service
// gives with a refusal. Callable on any file, for tests and fuzzing;
// words are translated through slot 0 of gModule.host when there is one.
#pragma once

#include <cstdint>

#include "meteocast_state.h"
#include "place_lookup.h"

namespace meteocast {

// Replaces the records with what the reply holds: the current weather and
// up to instance->days days (the length of "daily.time", cut there). A
// reply without a "current" or a "daily" object leaves no record, so the
// host shows that there was no data.
void ReadForecastReply(MeteocastInstance *instance, const char *fileName);

// The place look-up's reply (place_lookup.h), as the frame reads it.
using ::PlaceReply;
using ::ReadPlaceReply;

// The "reason" of an {"error": true, "reason": ...} reply, cut to size;
// false when the file holds no such reply.
[[nodiscard]] bool ReadServiceReason(const char *fileName, char *text, uint32_t size);

} // namespace meteocast
