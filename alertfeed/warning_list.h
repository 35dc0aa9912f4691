// What both readers do with the warnings they found: the description cut
// to its documented length, and the list ordered, expired ones dropped,
// the first kMaxWarnings kept.
#pragma once

#include <ctime>
#include <vector>

#include "alertfeed_state.h"

namespace alertfeed {

// The description with runs of white space made one space, cut to
// kDescriptionLimit bytes before a character it would split, and "…"
// after it when it was cut.
void CutDescription(const char *text, char (&out)[kDescriptionSize]);

// True when a warning is in force at now: its end lies after now.
[[nodiscard]] bool InForce(const WarningRecord &warning, std::time_t now);

// The first end after now among the instance's warnings, kNoEnd when
// none ends: what is shown changes then, with or without a download.
[[nodiscard]] int64_t NextEnd(const AlertfeedInstance &instance, std::time_t now);

// The warnings of found in force at now, the most severe first, then by
// onset, into the instance's records (at most kMaxWarnings); recordCount
// becomes 1 + their number, nextEnd the first of their ends.
void StoreWarnings(std::vector<WarningRecord> &found, std::time_t now, AlertfeedInstance &instance);

} // namespace alertfeed
