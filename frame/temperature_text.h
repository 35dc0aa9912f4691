// Temperatures as the weather modules show them: a whole Celsius number
// in the scale of the display, with the display's unit suffix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin.h"

// celsius through slot 4 when the display is not Celsius and the host has
// the slot; else celsius as it is.
int32_t DisplayDegrees(const HostServices *host, const DisplayPrefs *prefs, int32_t celsius);

// A Celsius value as the service gave it, whole in the scale of the
// display: Fahrenheit converted from the value itself, never from a
// rounded Celsius. NO_TEMPERATURE for NaN or beyond ±999 after the
// conversion.
int32_t DisplayDegreesOf(const DisplayPrefs *prefs, double celsius);

// "low..high" and the suffix, a side left out when it is NO_TEMPERATURE.
void FormatTemperatureRange(char *text, std::size_t size, int32_t low, int32_t high, const char *suffix);
