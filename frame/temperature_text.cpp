/*
 * Converts Celsius temperatures to the display's scale, through the host for whole numbers and by
 * its own formula for fractions, and joins two of them into a range text.
 */
#include "temperature_text.h"

#include <cmath>

#include "text.h"

int32_t DisplayDegrees(const HostServices *host, const DisplayPrefs *prefs, int32_t celsius) {
    // Without prefs the value stays Celsius.
    if (prefs != nullptr && (prefs->flags & DISPLAY_CELSIUS) == 0 && host != nullptr &&
        host->displayTemperature != nullptr)
        return host->displayTemperature(celsius);
    return celsius;
}

int32_t DisplayDegreesOf(const DisplayPrefs *prefs, double celsius) {
    constexpr double kLimit = 999.0; // never NO_TEMPERATURE
    if (!std::isfinite(celsius))
        return NO_TEMPERATURE;
    // 21.6 °C is 70.88 and shows as 71 °F; rounding to 22 first would give 72.
    double shown = prefs != nullptr && (prefs->flags & DISPLAY_CELSIUS) == 0 ? celsius * 9.0 / 5.0 + 32.0 : celsius;
    if (shown < -kLimit || shown > kLimit)
        return NO_TEMPERATURE;
    return static_cast<int32_t>(std::lround(shown));
}

void FormatTemperatureRange(char *text, std::size_t size, int32_t low, int32_t high, const char *suffix) {
    if (size == 0)
        return;
    text[0] = '\0';
    char number[16];
    if (low != NO_TEMPERATURE && TextFormat(number, sizeof number, "%d", low) > 0)
        TextAppend(text, size, number);
    // The dots stay even when a side is missing: low 3 alone with suffix "C" gives "3..C".
    TextAppend(text, size, "..");
    if (high != NO_TEMPERATURE && TextFormat(number, sizeof number, "%d", high) > 0)
        TextAppend(text, size, number);
    TextAppend(text, size, suffix);
}
