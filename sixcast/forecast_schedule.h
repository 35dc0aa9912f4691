// sixcast downloads at four times of day: 04:16, 08:16, 16:16 and 20:16.
// A time of day is keyed hour * 256 + minute, so keys order like times.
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

// The download time after slot; any value that is not one of the first
// three slots is followed by 04:16.
uint32_t FollowingSlot(uint32_t slot);

} // namespace sixcast
