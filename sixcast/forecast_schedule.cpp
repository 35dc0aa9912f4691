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
    return kSlot0416;
}

uint32_t FollowingSlot(uint32_t slot) {
    switch (slot) {
    case kSlot0416: return kSlot0816;
    case kSlot0816: return kSlot1616;
    case kSlot1616: return kSlot2016;
    default: return kSlot0416;
    }
}

} // namespace sixcast
