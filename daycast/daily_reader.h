// Reads the daily forecast document: forecast / simpleforecast /
// forecastday, at most seven days, each into one day record of the
// instance. Callable on any file, for tests and fuzzing.
#pragma once

#include "daycast_state.h"

namespace daycast {

// Replaces the instance's day records and day count with what the file
// holds. A file that cannot be loaded as XML leaves both as they were.
// Conditions are translated through slot 0 of gModule.host when there is
// one.
void ReadDailyForecast(DaycastInstance *instance, const char *fileName);

} // namespace daycast
