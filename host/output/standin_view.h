// What a bar shows of instances with stand-ins: an instance in error, or
// whose last values are older than its standin-after beside an error,
// shows the values of the first instance along its stand-ins that is ok,
// marked: the status stays stale (its own provider has failed, and a bar
// colours it so) and the error names the stand-in ("via NAME: ..."). It is
// itself again with the first round after its own provider answers. An
// instance that runs only as another's stand-in is not shown.
#pragma once

#include <ctime>
#include <vector>

#include "output.h"

std::vector<InstanceView> ShownViews(const std::vector<const InstanceView *> &views, const OutputSettings &settings,
                                     std::time_t now);
