// The HostServices table that infohost gives a module.
#pragma once

#include <cstdint>
#include <string>

#include "plugin.h"
#include "temp_directory.h"

// The table; slot 2 hands out names inside directory (which must outlive
// the module's use of the table).
const HostServices *HostServicesFor(const TempDirectory &directory);

// Slot 4: Celsius to Fahrenheit, rounded to the nearest degree.
int32_t CelsiusToFahrenheit(int32_t celsius);
