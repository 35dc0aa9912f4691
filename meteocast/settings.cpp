/*
 * Turns the host's key list into checked fields of an instance and back. ReadSettings copies every
 * value out first, then checks place, named choices, hours, coordinates and days in that order and
 * returns at the first one it refuses; fields set by then stay set. The three name tables link
 * text and enumerations by position, and StoreSettings indexes them the other way. For the choices
 * and counts an absent key reads as empty text, which means the default.
 */
#include "settings.h"

#include <cmath>
#include <cstring>

#include "ecshttp.h"
#include "text.h"

namespace meteocast {

namespace {

constexpr double kLatitudeLimit = 90.0;
constexpr double kLongitudeLimit = 180.0;
constexpr uint32_t kValueSize = kPlaceSize + 32; // room to see a value that is too long

// The setting's value, "" when the key is absent.
void Setting(uint32_t settings, const char *key, char (&value)[kValueSize]) {
    // Emptied before the call and again on failure, so value[0] can be tested whatever a failed
    // call left in the buffer.
    value[0] = '\0';
    if (HTTPClntReqFldGet(settings, key, value, sizeof value) != 0)
        value[0] = '\0';
}

// The index of the trimmed text among names (names[0] also for ""), -1
// for none of them.
template <std::size_t N> int NameIndex(const char *text, const char *const (&names)[N]) {
    const char *begin = nullptr;
    const char *end = nullptr;
    TrimBlanks(text, &begin, &end);
    if (begin == end)
        return 0;
    for (std::size_t i = 0; i < N; ++i) {
        // The trimmed text ends at a pointer, not at a terminator. Lengths are compared first
        // because strncmp over one character alone would let "m" match "m/s". Case counts: "KN"
        // gives -1.
        if (std::strlen(names[i]) == static_cast<std::size_t>(end - begin) &&
            std::strncmp(names[i], begin, static_cast<std::size_t>(end - begin)) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// The order is binding: NameIndex's result is cast to the enumeration, and StoreSettings casts it
// back to an index. An entry moved without its enumerator would select another unit.
const char *const kWindUnitNames[5] = {"none", "m/s", "km/h", "mph", "kn"};
const char *const kPressureUnitNames[4] = {"none", "hPa", "mmHg", "inHg"};
const char *const kAirIndexNames[3] = {"none", "eu", "us"};

bool ReadDays(const char *text, uint32_t *days) {
    return ReadWholeSetting(text, 1, kMaxDays, kDefaultDays, days);
}

bool ReadHours(const char *text, uint32_t *hours) {
    return ReadWholeSetting(text, 0, kMaxHours, kDefaultHours, hours);
}

uint32_t ReadSettings(uint32_t settings, MeteocastInstance &instance) {
    char latitude[kValueSize];
    char longitude[kValueSize];
    char place[kValueSize];
    char days[kValueSize];
    char hours[kValueSize];
    char air[kValueSize];
    char wind[kValueSize];
    char pressure[kValueSize];
    Setting(settings, kLatitudeKey, latitude);
    Setting(settings, kLongitudeKey, longitude);
    Setting(settings, kPlaceKey, place);
    Setting(settings, kDaysKey, days);
    Setting(settings, kHoursKey, hours);
    Setting(settings, kAirKey, air);
    Setting(settings, kWindKey, wind);
    Setting(settings, kPressureKey, pressure);

    const char *placeBegin = nullptr;
    const char *placeEnd = nullptr;
    TrimBlanks(place, &placeBegin, &placeEnd);
    std::size_t placeLength = static_cast<std::size_t>(placeEnd - placeBegin);
    // An equal length is refused too, as the terminator needs the last byte.
    if (placeLength >= kPlaceSize)
        return INIT_BAD_SETTINGS; // a name cut short would find another place
    TextCopyN(instance.place, sizeof instance.place, placeBegin, placeLength);
    TextCopy(instance.placeShown, sizeof instance.placeShown, instance.place);

    int airIndex = NameIndex(air, kAirIndexNames);
    int windUnit = NameIndex(wind, kWindUnitNames);
    int pressureUnit = NameIndex(pressure, kPressureUnitNames);
    // The indexes are checked before the casts below, so -1 never becomes an enumeration value.
    // ReadHours runs only when all three names were found.
    if (airIndex < 0 || windUnit < 0 || pressureUnit < 0 || !ReadHours(hours, &instance.hours))
        return INIT_BAD_SETTINGS;
    instance.air = static_cast<AirIndex>(airIndex);
    instance.wind = static_cast<WindUnit>(windUnit);
    instance.pressure = static_cast<PressureUnit>(pressureUnit);

    instance.latitude[0] = '\0';
    instance.longitude[0] = '\0';
    bool hasLatitude = latitude[0] != '\0';
    bool hasLongitude = longitude[0] != '\0';
    // One coordinate alone is refused even beside a place. The untrimmed text is tested, so a
    // value of blanks counts as given.
    if (hasLatitude != hasLongitude)
        return INIT_BAD_SETTINGS;
    if (hasLatitude) {
        if (!ReadCoordinate(latitude, kLatitudeLimit, instance.latitude) ||
            !ReadCoordinate(longitude, kLongitudeLimit, instance.longitude)) {
            // The latitude may have been accepted before the longitude failed. StoreSettings takes
            // a non-empty latitude as the sign that both are held.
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
    char hours[12];
    TextFormat(hours, sizeof hours, "%u", instance.hours);
    HTTPClntReqFldSet(settings, kHoursKey, hours, FIELD_SET_REPLACE);
    // Index 0 is not written for the three choices, since a missing key reads back as 0. A wind of
    // value 2 is stored as "km/h" and found at index 2 again.
    if (instance.air != AirIndex::None)
        HTTPClntReqFldSet(settings, kAirKey, kAirIndexNames[static_cast<uint32_t>(instance.air)], FIELD_SET_REPLACE);
    if (instance.wind != WindUnit::FromDisplay)
        HTTPClntReqFldSet(settings, kWindKey, kWindUnitNames[static_cast<uint32_t>(instance.wind)], FIELD_SET_REPLACE);
    if (instance.pressure != PressureUnit::FromDisplay)
        HTTPClntReqFldSet(settings, kPressureKey, kPressureUnitNames[static_cast<uint32_t>(instance.pressure)],
                          FIELD_SET_REPLACE);
}

} // namespace meteocast
