// The rounds of "infohost run": every instance's Update at least once a
// minute, the output written whenever an Update returned 1 or a shown age
// changed, until a signal or a closed output ends it.
#pragma once

#include <cstdint>

#include "instances.h"
#include "output.h"

struct RunSettings {
    bool once = false;
    unsigned intervalSeconds = 0; // 0: at the start of every minute
    Format format = Format::Text;
    DisplayPrefs prefs{};
};

// The exit code of the run (see ExitCode).
int RunRounds(InstanceSet &instances, OutputStream &output, const RunSettings &settings, uint32_t cancel,
              bool (*cancelled)(void));

// Writes text to standard output at once: 0, or the errno of the failure.
int WriteOutput(const std::string &text);
