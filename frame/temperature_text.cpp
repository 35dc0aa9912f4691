#include "temperature_text.h"

#include "text.h"

int32_t DisplayDegrees(const HostServices *host, const DisplayPrefs *prefs, int32_t celsius) {
    if (prefs != nullptr && (prefs->flags & DISPLAY_CELSIUS) == 0 && host != nullptr &&
        host->displayTemperature != nullptr)
        return host->displayTemperature(celsius);
    return celsius;
}

void FormatTemperatureRange(char *text, std::size_t size, int32_t low, int32_t high, const char *suffix) {
    if (size == 0)
        return;
    text[0] = '\0';
    char number[16];
    if (low != NO_TEMPERATURE && TextFormat(number, sizeof number, "%d", low) > 0)
        TextAppend(text, size, number);
    TextAppend(text, size, "..");
    if (high != NO_TEMPERATURE && TextFormat(number, sizeof number, "%d", high) > 0)
        TextAppend(text, size, number);
    TextAppend(text, size, suffix);
}
