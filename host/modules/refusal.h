// What the user reads when an instance cannot start: the line of the file
// (or the command line) to change, and what the module wants there.
#pragma once

#include <cstdint>
#include <string>

#include "config.h"

// The message for an Init that returned result (not INIT_READY). For a
// module infohost knows, a refusal names the refused key's own line and
// value when one key is to blame (refused), else each key it reads with
// the line and value given; for another module, the keys it was given.
std::string InitRefusal(const InstanceConfig &config, uint32_t result, const Setting *refused = nullptr);
