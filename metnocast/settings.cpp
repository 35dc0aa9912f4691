/*
 * Turns the host's settings list into checked fields of the instance, writes them back, and builds
 * the User-Agent from the contact. Values are first fetched as text, with a missing key read as
 * empty, and then checked in one chain that stops at the first bad one. Storing and composing work
 * from the instance alone, so they need a successful ReadSettings before them.
 */
#include "settings.h"

#include <cstring>

#include "ecshttp.h"
#include "text.h"

namespace metnocast {

namespace {

constexpr double kLatitudeLimit = 90.0;
constexpr double kLongitudeLimit = 180.0;
constexpr int kMetnoDecimals = 4; // the service refuses more
constexpr uint32_t kValueSize = kContactSize + 32; // room to see a value that is too long
constexpr char kAgent[] = "infohost-metnocast/0.1.1";
constexpr char kOwnWords[] = "infohost-weather-plugins";

// The array reference keeps sizeof value equal to the whole buffer; a plain pointer parameter
// would give the pointer's size.
void Setting(uint32_t settings, const char *key, char (&value)[kValueSize]) {
    if (HTTPClntReqFldGet(settings, key, value, sizeof value) != 0)
        value[0] = '\0';
}

bool IsContact(const char *text) {
    std::size_t length = std::strlen(text);
    // With kContactSize at 128, a text of 127 bytes passes and leaves room for its terminator. An
    // empty contact passes too, which makes the setting optional.
    if (length >= kContactSize)
        return false;
    // Bytes above 0x7F fail whether char is signed or not: 0xE9 is either -23 or 233.
    for (const char *c = text; *c != '\0'; ++c)
        if (*c < 0x20 || *c > 0x7E || *c == '(' || *c == ')')
            return false; // one line of plain text, not closing the comment it goes into
    return true;
}

} // namespace

uint32_t ReadSettings(uint32_t settings, MetnoInstance &instance) {
    char latitude[kValueSize], longitude[kValueSize], days[kValueSize], hours[kValueSize], contact[kValueSize];
    Setting(settings, kLatitudeKey, latitude);
    Setting(settings, kLongitudeKey, longitude);
    Setting(settings, kDaysKey, days);
    Setting(settings, kHoursKey, hours);
    Setting(settings, kContactKey, contact);
    // Fields are filled as the chain advances, so after INIT_BAD_SETTINGS the instance may hold a
    // new latitude beside an unset longitude.
    if (!ReadCoordinate(latitude, kLatitudeLimit, instance.latitude, kMetnoDecimals) ||
        !ReadCoordinate(longitude, kLongitudeLimit, instance.longitude, kMetnoDecimals) ||
        !ReadWholeSetting(days, 1, kMaxDays, kDefaultDays, &instance.days) ||
        !ReadWholeSetting(hours, 0, kMaxHours, 0, &instance.hours) || !IsContact(contact))
        return INIT_BAD_SETTINGS;
    TextFill(instance.contact, kContactSize, contact);
    return INIT_READY;
}

void StoreSettings(const MetnoInstance &instance, uint32_t settings) {
    HTTPClntReqFldSet(settings, kLatitudeKey, instance.latitude, FIELD_SET_REPLACE);
    HTTPClntReqFldSet(settings, kLongitudeKey, instance.longitude, FIELD_SET_REPLACE);
    // Ten digits at most for a 32-bit value, and the terminator.
    char number[12];
    TextFormat(number, sizeof number, "%u", instance.days);
    HTTPClntReqFldSet(settings, kDaysKey, number, FIELD_SET_REPLACE);
    TextFormat(number, sizeof number, "%u", instance.hours);
    HTTPClntReqFldSet(settings, kHoursKey, number, FIELD_SET_REPLACE);
    if (instance.contact[0] != '\0')
        HTTPClntReqFldSet(settings, kContactKey, instance.contact, FIELD_SET_REPLACE);
}

void ComposeUserAgent(const MetnoInstance &instance, char *out, uint32_t size) {
    TextFormat(out, size, "%s (%s)", kAgent, instance.contact[0] != '\0' ? instance.contact : kOwnWords);
}

} // namespace metnocast
