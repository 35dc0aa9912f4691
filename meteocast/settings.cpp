#include "settings.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "coordinate_text.h"
#include "ecshttp.h"
#include "text.h"

namespace meteocast {

namespace {

constexpr double kLatitudeLimit = 90.0;
constexpr double kLongitudeLimit = 180.0;
constexpr uint32_t kValueSize = kPlaceSize + 32; // room to see a value that is too long
constexpr int kCoordinateDecimals = 6; // about 0.1 m
static_assert(kCoordinateSize == kCoordinateTextSize);

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The text between leading and trailing blanks.
void Trim(const char *text, const char **begin, const char **end) {
    *begin = text;
    *end = text + std::strlen(text);
    while (*begin < *end && IsBlank(**begin))
        ++*begin;
    while (*end > *begin && IsBlank((*end)[-1]))
        --*end;
}

// The setting's value, "" when the key is absent.
void Setting(uint32_t settings, const char *key, char (&value)[kValueSize]) {
    value[0] = '\0';
    if (HTTPClntReqFldGet(settings, key, value, sizeof value) != 0)
        value[0] = '\0';
}

} // namespace

bool FormatCoordinate(double value, double limit, char (&out)[kCoordinateSize]) {
    return FormatCoordinateText(value, limit, kCoordinateDecimals, out);
}

bool ReadCoordinate(const char *text, double limit, char (&out)[kCoordinateSize]) {
    return ReadCoordinateText(text, limit, kCoordinateDecimals, out);
}

bool ReadDays(const char *text, uint32_t *days) {
    const char *begin = nullptr;
    const char *end = nullptr;
    Trim(text, &begin, &end);
    if (begin == end) {
        *days = kDefaultDays;
        return true;
    }
    uint32_t value = 0;
    auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || value < 1 || value > kMaxDays)
        return false;
    *days = value;
    return true;
}

uint32_t ReadSettings(uint32_t settings, MeteocastInstance &instance) {
    char latitude[kValueSize];
    char longitude[kValueSize];
    char place[kValueSize];
    char days[kValueSize];
    Setting(settings, kLatitudeKey, latitude);
    Setting(settings, kLongitudeKey, longitude);
    Setting(settings, kPlaceKey, place);
    Setting(settings, kDaysKey, days);

    const char *placeBegin = nullptr;
    const char *placeEnd = nullptr;
    Trim(place, &placeBegin, &placeEnd);
    std::size_t placeLength = static_cast<std::size_t>(placeEnd - placeBegin);
    if (placeLength >= kPlaceSize)
        return INIT_BAD_SETTINGS; // a name cut short would find another place
    TextCopyN(instance.place, sizeof instance.place, placeBegin, placeLength);

    instance.latitude[0] = '\0';
    instance.longitude[0] = '\0';
    bool hasLatitude = latitude[0] != '\0';
    bool hasLongitude = longitude[0] != '\0';
    if (hasLatitude != hasLongitude)
        return INIT_BAD_SETTINGS;
    if (hasLatitude) {
        if (!ReadCoordinate(latitude, kLatitudeLimit, instance.latitude) ||
            !ReadCoordinate(longitude, kLongitudeLimit, instance.longitude)) {
            instance.latitude[0] = '\0';
            return INIT_BAD_SETTINGS;
        }
    } else if (instance.place[0] == '\0') {
        return INIT_BAD_SETTINGS;
    }
    return ReadDays(days, &instance.days) ? INIT_READY : INIT_BAD_SETTINGS;
}

void StoreSettings(const MeteocastInstance &instance, uint32_t settings) {
    if (instance.place[0] != '\0')
        HTTPClntReqFldSet(settings, kPlaceKey, instance.place, FIELD_SET_REPLACE);
    if (instance.latitude[0] != '\0') {
        HTTPClntReqFldSet(settings, kLatitudeKey, instance.latitude, FIELD_SET_REPLACE);
        HTTPClntReqFldSet(settings, kLongitudeKey, instance.longitude, FIELD_SET_REPLACE);
    }
    char days[12];
    TextFormat(days, sizeof days, "%u", instance.days);
    HTTPClntReqFldSet(settings, kDaysKey, days, FIELD_SET_REPLACE);
}

} // namespace meteocast
