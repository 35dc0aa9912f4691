// The reader of a decoded METAR report: the station line (skipped), the
// time line up to its "/" as "Updated", then labelled lines such as
// "Wind: from the N (360 degrees) at 5 MPH (4 KT):0". Temperature,
// wind chill and dew point pairs go into the instance's six integers; every
// other line becomes a field of its result list.
#pragma once

#include "instance.h"

namespace obsfeed {

// Reads the terminated body in place, in one pass and without allocating:
// the only write is the zero byte that ends the "Updated" value. Adds to
// station->results (mode 0) and overwrites temperatures; it never clears.
void ReadDecodedReport(ObsInstance *station, char *body);

} // namespace obsfeed
