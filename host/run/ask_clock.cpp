/*
 * Decides when the instances are due by comparing a wall clock and a monotonic clock. The two wait
 * functions only read the state, while due() also stores the new readings, so a minute or interval
 * it has reported is not reported again.
 */
#include "ask_clock.h"

#include <algorithm>

namespace {

long long MinuteOf(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::minutes>(t.time_since_epoch()).count();
}

} // namespace

AskClock::AskClock(unsigned intervalSeconds, AskClocks clocks)
    : clocks_(clocks), interval_(intervalSeconds), wall_(clocks.wall()), steady_(clocks.steady()),
      minute_(MinuteOf(wall_)), nextInterval_(steady_ + std::chrono::seconds(intervalSeconds)) {}

uint32_t AskClock::waitMs() const { return std::min<uint32_t>(untilNextMs(), 1000); }

uint32_t AskClock::untilNextMs() const {
    using namespace std::chrono;
    milliseconds left;
    if (interval_ != 0) {
        left = duration_cast<milliseconds>(nextInterval_ - clocks_.steady());
    } else {
        long long ms = duration_cast<milliseconds>(clocks_.wall().time_since_epoch()).count();
        // At 59,500 ms into a minute this gives 520 ms.
        left = milliseconds(60000 - ms % 60000 + 20); // just past the start of the next minute
    }
    return static_cast<uint32_t>(std::clamp<long long>(left.count(), 1, 24LL * 3600 * 1000));
}

bool AskClock::due() {
    using namespace std::chrono;
    system_clock::time_point wall = clocks_.wall();
    steady_clock::time_point steady = clocks_.steady();
    // If the wall clock moved 3600 s and the monotonic one 1 s, the drift is 3599 s, a jump.
    auto drift = (wall - wall_) - duration_cast<system_clock::duration>(steady - steady_);
    bool jumped = drift > kClockJump || drift < -kClockJump;
    wall_ = wall;
    steady_ = steady;
    bool due = jumped;
    if (interval_ != 0) {
        if (steady >= nextInterval_ || jumped) {
            // Counted from now, so missed intervals are not made up one by one.
            nextInterval_ = steady + seconds(interval_);
            due = true;
        }
    } else if (MinuteOf(wall) != minute_) {
        due = true;
    }
    minute_ = MinuteOf(wall);
    return due;
}
