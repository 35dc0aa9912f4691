// The run loop's sleep between asks: a timer on the wall clock that the
// kernel cancels when the clock is set (TFD_TIMER_CANCEL_ON_SET) and that
// fires at once after the machine slept past it, waited on together with
// the cancel semaphore's descriptor. So the loop wakes only when there is
// something to do, not once a second to look for a jump.
#pragma once

#include <cstdint>

class WallTimer {
  public:
    WallTimer();
    ~WallTimer();
    WallTimer(const WallTimer &) = delete;
    WallTimer &operator=(const WallTimer &) = delete;

    bool ok() const { return fd_ >= 0; }
    // Waits until ms have passed on the wall clock, the clock was set, or
    // stop becomes readable. True when stop ended it.
    bool sleep(uint32_t ms, int stop);

  private:
    int fd_ = -1;
};
