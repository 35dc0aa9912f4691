// Reads the rp5 forecast document: weather / point / timestep, at most
// five timesteps, each into one forecast record of the instance.
#pragma once

#include "sixcast_state.h"

namespace sixcast {

// Replaces the instance's records and record count with what the file
// holds. A file that cannot be loaded as XML leaves both as they were.
void ReadForecastDocument(SixcastInstance *instance, const char *fileName);

} // namespace sixcast
