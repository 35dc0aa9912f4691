// The signals infohost takes for itself from its first instruction on:
// those that end it (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE), SIGUSR1
// (ask every instance again) and SIGUSR2 (wakes the signal thread). Shared
// by the signal thread and the first stage, which blocks them before the
// program itself is executed.
#pragma once

#include <csignal>

inline constexpr int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2};

// The same as the kernel's signal mask (bit n-1 for signal n).
constexpr unsigned long long WatchedSignalMask() {
    unsigned long long mask = 0;
    for (int signal : kWatchedSignals)
        mask |= 1ULL << (signal - 1);
    return mask;
}
