// The hourly schedule of the modules that download once an hour: the
// millisecond count of the last download, compared by unsigned difference
// so that the 32-bit counter may wrap.
#pragma once

#include <cstdint>

constexpr uint32_t kHourlyInterval = 3600000; // ms between two downloads

// Sets the last download an hour back, so that the first Update downloads.
void HourlyScheduleStart(uint32_t *lastFetch);

// True when an hour has passed since *lastFetch; then *lastFetch becomes
// now, so the next download is due an hour later however this one ends.
[[nodiscard]] bool HourlyScheduleDue(uint32_t *lastFetch);

// The same with an interval of the module's own (metnocast's, while the
// last reply has not expired).
[[nodiscard]] bool ScheduleDue(uint32_t *lastFetch, uint32_t intervalMs);
