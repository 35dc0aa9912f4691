// infohost forget [NAME...]: removes the kept views and the shared replies,
// all of them or those of the instances named.
#pragma once

#include "config.h"

// instances: those named (already chosen from the configuration), or
// every file when all is true. The exit code.
int ForgetState(const HostConfig &config, bool all);
