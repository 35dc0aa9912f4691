// Where a module's requests really go when a variable or the file sends
// them elsewhere: one line beside a connection's failure, so that a
// leftover METEOCAST_HOST or proxy is not taken for the service's fault.
#pragma once

#include <string>

#include "config.h"
#include "known_modules.h"

// "" when the module asks its own service directly.
std::string RouteHint(const KnownModule &module, const NetworkConfig &network);
