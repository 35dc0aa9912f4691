/*
 * Converts the station setting between its text and the instance's code table. ReadSettings splits
 * the text at blanks and commas, checks each code and keeps it in capitals; StoreSettings joins
 * the codes again, so "eddb, kjfk" goes back as "EDDB KJFK". A rejected setting can leave some
 * codes already written, so the table counts only after INIT_READY.
 */
#include "settings.h"

#include <cstring>

#include "ecshttp.h"
#include "text.h"

namespace metarfeed {

namespace {

constexpr uint32_t kSettingSize = 64; // room beyond four codes and their separators

bool IsSeparator(char c) {
    return c == ' ' || c == ',';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Capital(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

uint32_t ReadSettings(uint32_t settings, MetarInstance &instance) {
    char text[kSettingSize];
    // A text that fills the buffer may have been cut, so 63 characters are refused as well.
    if (HTTPClntReqFldGet(settings, kStationKey, text, sizeof text) != 0 ||
        std::strlen(text) == sizeof text - 1)
        return INIT_BAD_SETTINGS; // absent, or too long to be four codes
    // Also supplies each code's terminator, since the loop below copies only the characters.
    std::memset(instance.codes, 0, sizeof instance.codes);
    instance.codeCount = 0;
    const char *at = text;
    for (;;) {
        while (IsSeparator(*at))
            ++at;
        if (*at == '\0')
            break;
        std::size_t length = std::strcspn(at, " ,");
        // The count is tested before anything is written, so one code too many never reaches past
        // the table.
        if (length != kCodeSize - 1 || !IsLetter(at[0]) || instance.codeCount == kMaxStations)
            return INIT_BAD_SETTINGS;
        for (std::size_t i = 0; i < length; ++i) {
            if (!IsLetter(at[i]) && !IsDigit(at[i]))
                return INIT_BAD_SETTINGS;
            instance.codes[instance.codeCount][i] = Capital(at[i]);
        }
        ++instance.codeCount;
        at += length;
    }
    return instance.codeCount > 0 ? INIT_READY : INIT_BAD_SETTINGS;
}

void StoreSettings(const MetarInstance &instance, uint32_t settings) {
    char text[kSettingSize] = "";
    for (uint32_t i = 0; i < instance.codeCount && i < kMaxStations; ++i) {
        if (i > 0)
            TextAppend(text, sizeof text, " ");
        TextAppend(text, sizeof text, instance.codes[i]);
    }
    HTTPClntReqFldSet(settings, kStationKey, text, FIELD_SET_REPLACE);
}

} // namespace metarfeed
