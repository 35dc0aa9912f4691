// When the run loop asks every instance: at the start of every minute of
// the wall clock (or every --interval seconds), and at once when the wall
// clock jumps against the monotonic clock, as after the machine slept (the
// monotonic clock stands still meanwhile, so a plain wait would not end).
#pragma once

#include <chrono>
#include <cstdint>

// The two clocks it reads (the tests' own in tests).
struct AskClocks {
    std::chrono::system_clock::time_point (*wall)() = std::chrono::system_clock::now;
    std::chrono::steady_clock::time_point (*steady)() = std::chrono::steady_clock::now;
};

class AskClock {
  public:
    explicit AskClock(unsigned intervalSeconds, AskClocks clocks = {});
    // Milliseconds until the next look: at most a second, so that a jump is
    // seen soon.
    uint32_t waitMs() const;
    // Milliseconds until the next ask, however far: for a wait that a jump
    // of the wall clock ends by itself (a timer cancelled when the clock is
    // set, one that fires at once after a sleep).
    uint32_t untilNextMs() const;
    // True when the instances are to be asked now.
    bool due();

  private:
    AskClocks clocks_;
    unsigned interval_; // seconds; 0: every minute of the wall clock
    std::chrono::system_clock::time_point wall_;
    std::chrono::steady_clock::time_point steady_;
    long long minute_;
    std::chrono::steady_clock::time_point nextInterval_;
};

// A jump of the wall clock past this, against the monotonic clock between
// two looks, counts as a wake-up (or a clock set by hand).
constexpr std::chrono::seconds kClockJump{5};
