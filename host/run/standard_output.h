// The one writer of standard output's bytes, for the run, its output
// thread and the commands.
#pragma once

#include <atomic>
#include <string>

// Writes text to standard output at once: 0, or the errno of the failure.
// With giveUp, a write interrupted by a signal while *giveUp holds ends it
// with EINTR instead of being tried again (a reader that does not read).
int WriteOutput(const std::string &text, const std::atomic<bool> *giveUp = nullptr);
