// Reads the services' replies into the instance's warning records: the
// NWS GeoJSON of a point's active alerts, MeteoAlarm's JSON feed of a
// country filtered to the instance's region, and the explanation NWS
// gives with a refusal. Callable on any file, for tests and fuzzing;
// "now" comes from gModule.clock.
#pragma once

#include <cstdint>

#include "alertfeed_state.h"

namespace alertfeed {

// Replaces the records with the warnings in force: cancellations, tests
// and expired warnings left out, ordered by severity (the most severe
// first) and then onset, the first kMaxWarnings kept. recordCount becomes
// 1 + their number; a reply that is not the service's (no "features" or
// "warnings" array) leaves it 0, so the host shows that there was no data.
void ReadNwsReply(AlertfeedInstance *instance, const char *fileName);
void ReadMeteoAlarmReply(AlertfeedInstance *instance, const char *fileName);

// The "detail" (else the "title") of an NWS problem reply, cut to size;
// false when the file holds no such reply.
[[nodiscard]] bool ReadProblemDetail(const char *fileName, char *text, uint32_t size);

// The severity of a CAP severity word ("Severe", any case).
int32_t SeverityOfWord(const char *word);

// MeteoAlarm's awareness level "3; orange; Severe": the colour's number
// (1 green, 2 yellow, 3 orange, 4 red), 0 when there is none.
int32_t AwarenessLevel(const char *text);

} // namespace alertfeed
