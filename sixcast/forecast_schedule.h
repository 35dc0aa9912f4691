// sixcast downloads at four times of day: 04:16, 08:16, 16:16 and 20:16.
// A time of day is keyed hour * 256 + minute, so keys order like times.
// A time missed while the machine slept, or while a long round kept the
// host from asking, is made up at the next Update.
#pragma once

#include <cstdint>

#include "plugin.h"

namespace sixcast {

constexpr uint32_t kSlot0416 = 0x410;
constexpr uint32_t kSlot0816 = 0x810;
constexpr uint32_t kSlot1616 = 0x1010;
constexpr uint32_t kSlot2016 = 0x1410;

uint32_t ScheduleKey(const TimeOfDay &now);

// The first download time after key, for an instance that has none yet.
uint32_t FirstSlotAfter(uint32_t key);

// Whether slot came in the span since the previous Update: after the time
// of day lastAsked, up to and including now, going forward round midnight.
// The same key twice is no span at all (a second call in one minute).
bool SlotPassed(uint32_t slot, uint32_t lastAsked, uint32_t now);

} // namespace sixcast
