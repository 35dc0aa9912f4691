// The HostServices table that infohost gives a module.
#pragma once

#include <cstdint>
#include <string>

#include "plugin.h"
#include "temp_directory.h"

// The table; slot 2 hands out names inside directory (which must outlive
// the module's use of the table), making the folder again first when it
// went away.
const HostServices *HostServicesFor(TempDirectory &directory);

// Why slot 2 last gave no name on this thread ("cannot create the
// temporary folder ...: reason"), and forgets it; empty when it did not fail.
std::string TakeTempFolderFailure();

// Slot 4: Celsius to Fahrenheit, rounded to the nearest degree.
int32_t CelsiusToFahrenheit(int32_t celsius);
