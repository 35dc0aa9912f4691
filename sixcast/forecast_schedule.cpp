/*
 * Picks the next download time and tells whether it has come. Keys can be compared directly but
 * not subtracted, so SlotPassed first converts them to minutes of the day.
 */
#include "forecast_schedule.h"

namespace sixcast {

uint32_t ScheduleKey(const TimeOfDay &now) {
    return now.hour * 256 + now.minute;
}

uint32_t FirstSlotAfter(uint32_t key) {
    if (key >= kSlot0416 && key < kSlot0816)
        return kSlot0816;
    if (key >= kSlot0816 && key < kSlot1616)
        return kSlot1616;
    if (key >= kSlot1616 && key < kSlot2016)
        return kSlot2016;
    // Serves both sides of midnight: from 20:16 on and before 04:16.
    return kSlot0416;
}

namespace {

constexpr uint32_t kMinutesPerDay = 24 * 60;

uint32_t MinuteOfDay(uint32_t key) {
    return ((key >> 8) * 60 + (key & 0xFF)) % kMinutesPerDay;
}

// Minutes from one time of day forward to another, 0 to a day less one.
uint32_t MinutesForward(uint32_t from, uint32_t to) {
    // The added day keeps the unsigned difference from wrapping: 23:50 to 00:10 is (10 + 1440 -
    // 1430) % 1440 = 20.
    return (MinuteOfDay(to) + kMinutesPerDay - MinuteOfDay(from)) % kMinutesPerDay;
}

} // namespace

bool SlotPassed(uint32_t slot, uint32_t lastAsked, uint32_t now) {
    uint32_t toSlot = MinutesForward(lastAsked, slot);
    return toSlot != 0 && toSlot <= MinutesForward(lastAsked, now);
}

} // namespace sixcast
