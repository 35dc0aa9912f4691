/*
 * Turns the host's settings list into the fields of an instance and back, and words the
 * User-Agent. ReadSettings first fetches every key through Setting, which trims and checks the
 * length, and then applies the rules of the chosen source. StoreSettings writes the fields under
 * the same keys, so that a stored list can be read again.
 */
#include "settings.h"

#include <cstring>

#include "ecshttp.h"
#include "text.h"

namespace alertfeed {

namespace {

constexpr double kLatitudeLimit = 90.0;
constexpr double kLongitudeLimit = 180.0;
constexpr uint32_t kValueSize = kRegionSize + 32; // room to see a value that is too long
constexpr char kUserAgentProduct[] = "alertfeed/0.1.1 (Morvane weather plug-ins for infohost";

// The setting's value between blanks, "" when the key is absent; false
// when it does not fit size bytes.
bool Setting(uint32_t settings, const char *key, char *out, uint32_t size) {
    char value[kValueSize];
    out[0] = '\0';
    // An absent key is no failure: out is already "", and ReadSettings decides whether the source
    // can do without it.
    if (HTTPClntReqFldGet(settings, key, value, sizeof value) != 0)
        return true;
    const char *begin = nullptr;
    const char *end = nullptr;
    TrimBlanks(value, &begin, &end);
    std::size_t length = static_cast<std::size_t>(end - begin);
    // One byte is kept for the terminator: with a size of 48, a value of 47 bytes passes and one
    // of 48 is refused.
    if (length >= size || length + 1 >= sizeof value)
        return false; // a name cut short would match another region
    TextCopyN(out, size, begin, length);
    return true;
}

// A feed's country name: lower-case letters and '-' ("united-kingdom");
// upper-case letters are lowered.
bool CountryName(char *text) {
    // "Germany" becomes "germany" in place, while "united kingdom" is refused for its blank.
    if (text[0] == '\0' || text[0] == '-')
        return false;
    for (char *c = text; *c != '\0'; ++c) {
        if (*c >= 'A' && *c <= 'Z')
            *c = static_cast<char>(*c - 'A' + 'a');
        else if (!((*c >= 'a' && *c <= 'z') || *c == '-'))
            return false;
    }
    return true;
}

// A language tag: letters, then optionally "-" and letters ("en", "de-DE").
bool LanguageTag(const char *text) {
    for (const char *c = text; *c != '\0'; ++c) {
        bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
        // A '-' may be neither first nor last, so "de-" is refused. The empty text passes and
        // means that no language was chosen.
        if (!letter && !(*c == '-' && c != text && c[1] != '\0'))
            return false;
    }
    return true;
}

// Printable ASCII only, so that the contact cannot break the header.
bool PlainText(const char *text) {
    for (const char *c = text; *c != '\0'; ++c) {
        // The contact stands inside the parentheses of the User-Agent's comment, so one of its own
        // would unbalance them.
        if (static_cast<unsigned char>(*c) < 0x20 || static_cast<unsigned char>(*c) > 0x7E || *c == '(' ||
            *c == ')')
            return false;
    }
    return true;
}

} // namespace

uint32_t ReadSettings(uint32_t settings, AlertfeedInstance &instance) {
    char source[16];
    char latitude[kCoordinateSize * 2];
    char longitude[kCoordinateSize * 2];
    instance.latitude[0] = instance.longitude[0] = '\0';
    // The keys of both sources are fetched whichever is chosen, so an overlong region also refuses
    // an nws instance.
    if (!Setting(settings, kSourceKey, source, sizeof source) ||
        !Setting(settings, kLatitudeKey, latitude, sizeof latitude) ||
        !Setting(settings, kLongitudeKey, longitude, sizeof longitude) ||
        !Setting(settings, kPlaceKey, instance.place, sizeof instance.place) ||
        !Setting(settings, kCountryKey, instance.country, sizeof instance.country) ||
        !Setting(settings, kRegionKey, instance.region, sizeof instance.region) ||
        !Setting(settings, kLanguageKey, instance.language, sizeof instance.language) ||
        !Setting(settings, kContactKey, instance.contact, sizeof instance.contact))
        return INIT_BAD_SETTINGS;
    if (!LanguageTag(instance.language) || !PlainText(instance.contact))
        return INIT_BAD_SETTINGS;
    if (std::strcmp(source, "nws") == 0) {
        instance.source = Source::Nws;
        // The place counts only when both coordinates are absent. The latitude stays empty, which
        // is how Update knows that a look-up is due.
        if (latitude[0] == '\0' && longitude[0] == '\0' && instance.place[0] != '\0')
            return INIT_READY; // looked up at the first download
        if (!ReadCoordinate(latitude, kLatitudeLimit, instance.latitude) ||
            !ReadCoordinate(longitude, kLongitudeLimit, instance.longitude)) {
            // The latitude may have been filled before the longitude failed; clearing both leaves
            // no half pair behind.
            instance.latitude[0] = instance.longitude[0] = '\0';
            return INIT_BAD_SETTINGS;
        }
        return INIT_READY;
    }
    if (std::strcmp(source, "meteoalarm") == 0) {
        instance.source = Source::MeteoAlarm;
        return CountryName(instance.country) && instance.region[0] != '\0' ? INIT_READY : INIT_BAD_SETTINGS;
    }
    return INIT_BAD_SETTINGS;
}

void StoreSettings(const AlertfeedInstance &instance, uint32_t settings) {
    auto set = [settings](const char *key, const char *value) {
        // Empty fields are skipped, so their keys in the list are left as they were. A place that
        // was looked up is stored with its coordinates, and ReadSettings then prefers these and
        // needs no new look-up.
        if (value[0] != '\0')
            HTTPClntReqFldSet(settings, key, value, FIELD_SET_REPLACE);
    };
    if (instance.source == Source::Nws) {
        set(kSourceKey, "nws");
        set(kPlaceKey, instance.place);
        set(kLatitudeKey, instance.latitude);
        set(kLongitudeKey, instance.longitude);
    } else {
        set(kSourceKey, "meteoalarm");
        set(kCountryKey, instance.country);
        set(kRegionKey, instance.region);
        set(kLanguageKey, instance.language);
    }
    set(kContactKey, instance.contact);
}

// The product text leaves its parenthesis open and both formats close it. The longest result is 54
// + 2 + 127 + 1 = 184 bytes, which fits kUserAgentSize.
void FormatUserAgent(const char *contact, char *out, uint32_t size) {
    if (contact[0] == '\0')
        TextFormat(out, size, "%s)", kUserAgentProduct);
    else
        TextFormat(out, size, "%s; %s)", kUserAgentProduct, contact);
}

} // namespace alertfeed
