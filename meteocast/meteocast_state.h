// meteocast: the current weather and a forecast of one to seven days for
// any place, from the Open-Meteo forecast service, downloaded hourly. Its
// settings are "latitude" and "longitude" in decimal degrees, or "place",
// a name the service's geocoding interface turns into coordinates once,
// and "days".
//
// This header holds the instance record that the host allocates, the
// records that the reader fills and the module-wide state.
#pragma once

#include <cstdint>

#include "coordinate_text.h"
#include "date_rewrite.h"
#include "plugin.h"
#include "request_address.h"

namespace meteocast {

using ::kCoordinateSize;

constexpr uint32_t kMaxDays = 7;
constexpr uint32_t kDefaultDays = 3;

// Text sizes in bytes, terminator included.
constexpr uint32_t kPlaceSize = 64;      // a place name of at most 63 bytes
constexpr uint32_t kWordSize = 64;       // a translated word or two
constexpr uint32_t kWindSize = 64;       // direction, ", ", speed and unit
constexpr uint32_t kPercentSize = 8;     // "100%"
constexpr uint32_t kPressureSize = 64;   // "1013 hPa, 760 mm Hg"

// The weather now, every text ready for display; temperatures stay whole
// Celsius numbers until GetResult.
struct CurrentRecord {
    int32_t temperature;         // NO_TEMPERATURE when not given
    int32_t feelsLike;           // NO_TEMPERATURE when not given
    char conditions[kWordSize];  // the weather code as words, or ""
    char wind[kWindSize];        // "north-west, 4 m/sec", or ""
    char humidity[kPercentSize]; // "81%", or ""
    char pressure[kPressureSize];
};

// One forecast day.
struct DayRecord {
    char date[kForecastDateSize]; // in the country's order, or ""
    int32_t low;                  // NO_TEMPERATURE when not given
    int32_t high;
    char conditions[kWordSize];
    char precipitation[kPercentSize]; // the day's highest probability, "40%", or ""
};

struct ForecastRecords {
    CurrentRecord current;
    DayRecord days[kMaxDays];
};

constexpr uint32_t kRecordAreaSize = sizeof(ForecastRecords); // the records, or the error text

// The PluginInstance block of meteocast; the host allocates sizeof bytes.
struct MeteocastInstance {
    char place[kPlaceSize];           // "" when the coordinates were given
    char latitude[kCoordinateSize];   // "" until the place has been looked up
    char longitude[kCoordinateSize];
    uint32_t days;        // forecast days asked for, 1..kMaxDays
    uint32_t headers;     // request header list, or FIELD_LIST_NONE
    uint32_t lastFetch;   // SysMsCount at the last download
    uint32_t recordCount; // 0: nothing read; else the current record and recordCount - 1 days
    int32_t errorFlag;    // 1: the area holds the error text
    union {
        ForecastRecords records;
        char errorText[kRecordAreaSize];
    } area;
};

static_assert(sizeof(CurrentRecord) == 208);
static_assert(sizeof(DayRecord) == 112);
static_assert(kRecordAreaSize == 992);

// One copy per loaded module, written only by InitModule and DoneModule.
struct ModuleState {
    const HostServices *host;         // the host's table; slot 0 translates every word
    char forecastPrefix[kPrefixSize]; // the forecast's address up to its query
    char placePrefix[kPrefixSize];    // the place look-up's address up to its query
};
extern ModuleState gModule;

} // namespace meteocast
