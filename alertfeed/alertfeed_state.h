// alertfeed: the official weather warnings in force for one place, from
// the US National Weather Service (a point's active alerts; the point
// given, or a place name looked up once as meteocast does) or MeteoAlarm
// (a country's feed, filtered to one region), downloaded hourly.
//
// This header holds the instance record that the host allocates, the
// warning records that the readers fill and the module-wide state.
#pragma once

#include <cstdint>
#include <ctime>

#include "coordinate_text.h"
#include "plugin.h"

namespace alertfeed {

constexpr uint32_t kMaxWarnings = 8; // the most severe and earliest are kept

// Text sizes in bytes, terminator included.
constexpr uint32_t kEventSize = 96;
constexpr uint32_t kAreaSize = 192;
constexpr uint32_t kTimeTextSize = 32;  // "24.12.2026 18:00"
constexpr uint32_t kHeadlineSize = 256;
// The description is cut to kDescriptionLimit bytes (at a character
// boundary) and then ends in "…": a bar's tooltip is no place for the
// whole bulletin.
constexpr uint32_t kDescriptionLimit = 280;
constexpr uint32_t kDescriptionSize = kDescriptionLimit + 4;
constexpr uint32_t kPlaceSize = 64;     // a place name of at most 63 bytes
constexpr uint32_t kCountrySize = 48;   // "united-kingdom"
constexpr uint32_t kRegionSize = 128;   // an area name or a geocode
constexpr uint32_t kLanguageSize = 12;  // "en", "de-DE"
constexpr uint32_t kContactSize = 128;  // an e-mail address or a web address
constexpr uint32_t kUserAgentSize = 224;

enum class Source : uint32_t { Nws = 0, MeteoAlarm = 1 };

// In the order warnings are shown: the most severe first.
enum Severity : int32_t { kSeverityUnknown = 0, kSeverityMinor, kSeverityModerate, kSeveritySevere, kSeverityExtreme };

// No end given: a warning in force until the service drops it.
constexpr int64_t kNoEnd = INT64_MAX;

struct WarningRecord {
    int64_t onset;   // seconds since the epoch; 0 when not given
    int64_t until;   // the end (or expiry), kNoEnd when not given
    int32_t severity;
    int32_t level;   // MeteoAlarm's awareness colour: 0 none, 1 green ... 4 red
    char event[kEventSize];
    char area[kAreaSize];
    char from[kTimeTextSize];      // the onset as shown, "" when not given
    char untilText[kTimeTextSize];
    char headline[kHeadlineSize];
    char description[kDescriptionSize];
};

struct WarningRecords {
    WarningRecord warnings[kMaxWarnings];
};

constexpr uint32_t kRecordAreaSize = sizeof(WarningRecords); // the records, or the error text

// The PluginInstance block of alertfeed; the host allocates sizeof bytes.
struct AlertfeedInstance {
    Source source;
    char place[kPlaceSize];          // NWS: "" when the coordinates were given
    char latitude[kCoordinateSize];  // NWS: "" until the place has been looked up
    char longitude[kCoordinateSize];
    char country[kCountrySize];      // MeteoAlarm: the feed's country name
    char region[kRegionSize];        // MeteoAlarm: an area name or an EMMA_ID/NUTS code
    char language[kLanguageSize];    // MeteoAlarm: "" for the feed's first language
    char contact[kContactSize];      // for the User-Agent; "" for none
    uint32_t headers;     // request header list, or FIELD_LIST_NONE
    uint32_t lastFetch;   // SysMsCount at the last download
    uint32_t recordCount; // 0: nothing read yet (or an error); else 1 + warnings read
    int32_t errorFlag;    // 1: the area holds the error text
    int64_t nextEnd;      // the first end after the last look among the records, kNoEnd for none
    union {
        WarningRecords records;
        char errorText[kRecordAreaSize];
    } area;
};

// One copy per loaded module, written only by InitModule and DoneModule
// (and by tests, for the clock).
struct ModuleState {
    const HostServices *host;  // slot 0 translates the module's words
    char nwsPrefix[320];        // "https://api.weather.gov/alerts/active"
    char meteoAlarmPrefix[320]; // "https://feeds.meteoalarm.org/api/v1/warnings/feeds-"
    char placePrefix[320];      // the place look-up's, as meteocast's
    std::time_t (*clock)(std::time_t *); // std::time; a test's own clock
};
extern ModuleState gModule;

} // namespace alertfeed
