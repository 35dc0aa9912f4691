// "infohost check": every instance of the configuration started and ended
// again (its module loaded, InitModule, Init, Done, DoneModule), nothing
// downloaded.
#pragma once

#include <string>

#include "config.h"

// Prints one line on standard error per instance that cannot start, or
// "N instances ready" on standard output. The exit code: 0, or that of
// the first problem (3 for a module or its settings).
int CheckInstances(const HostConfig &config, const std::string &baseDir);
