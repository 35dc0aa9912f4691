#include "wall_timer.h"

#include <cerrno>
#include <ctime>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

WallTimer::WallTimer() : fd_(timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK)) {}

WallTimer::~WallTimer() {
    if (fd_ >= 0)
        close(fd_);
}

bool WallTimer::sleep(uint32_t ms, int stop) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec when{};
    when.it_value.tv_sec = now.tv_sec + ms / 1000;
    when.it_value.tv_nsec = now.tv_nsec + static_cast<long>(ms % 1000) * 1000000L;
    if (when.it_value.tv_nsec >= 1000000000L) {
        ++when.it_value.tv_sec;
        when.it_value.tv_nsec -= 1000000000L;
    }
    // Absolute, so a sleep of the machine or a clock set forward ends it at
    // once; cancelled when the clock is set either way.
    if (timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) != 0) {
        pollfd entry{stop, POLLIN, 0};
        return poll(&entry, 1, static_cast<int>(ms)) > 0; // a plain wait, then
    }
    pollfd entries[2] = {{stop, POLLIN, 0}, {fd_, POLLIN, 0}};
    for (;;) {
        int ready = poll(entries, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        if ((entries[0].revents & POLLIN) != 0)
            return true;
        uint64_t expirations = 0;
        (void)!read(fd_, &expirations, sizeof expirations); // ECANCELED when the clock was set: a look all the same
        return false;
    }
}
