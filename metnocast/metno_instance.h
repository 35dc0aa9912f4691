// metnocast: the weather now, up to 48 hourly steps and a forecast of one
// to seven days for any place, from the Norwegian Meteorological
// Institute's Locationforecast (compact JSON, no key, CC BY 4.0), with
// meteocast's fields and condition words, so either can stand in for the
// other. Settings: "latitude" and "longitude" (sent with four decimals at
// most, as the service asks), "days", "hours" and "contact", the address
// the User-Agent names as the service's terms require.
//
// This header holds the instance record that the host allocates, the
// records that the reader fills and the module-wide state.
#pragma once

#include <cstdint>

#include "coordinate_text.h"
#include "date_rewrite.h"
#include "plugin.h"

namespace metnocast {

constexpr uint32_t kMaxDays = 7;
constexpr uint32_t kDefaultDays = 3;
constexpr uint32_t kMaxHours = 48;

// Text sizes in bytes, terminator included.
constexpr uint32_t kWordSize = 64;      // a translated word or two
constexpr uint32_t kWindSize = 64;      // direction, ", ", speed and unit
constexpr uint32_t kPercentSize = 8;    // "100%"
constexpr uint32_t kPressureSize = 64;  // "1013 hPa, 760 mm Hg"
constexpr uint32_t kAmountSize = 16;    // "12.5 mm"
constexpr uint32_t kContactSize = 128;  // an address or a page, at most 127 bytes
constexpr uint32_t kFieldValueSize = 96; // Last-Modified, an HTTP date

// The weather now; temperatures stay whole Celsius numbers until GetResult.
struct CurrentRecord {
    int32_t temperature; // NO_TEMPERATURE when not given
    int32_t feelsLike;   // worked out from temperature, humidity and wind
    char conditions[kWordSize];
    char wind[kWindSize];
    char humidity[kPercentSize];
    char pressure[kPressureSize];
    char cloudCover[kPercentSize];
};

struct HourRecord {
    char time[kForecastDateSize]; // local date and hour, the date in the country's order
    int32_t temperature;
    char conditions[kWordSize];
    char precipitation[kAmountSize]; // the hour's amount, "0.4 mm"
    char wind[kWindSize];
};

struct DayRecord {
    char date[kForecastDateSize];
    int32_t low;
    int32_t high;
    char conditions[kWordSize];      // around midday
    char precipitation[kAmountSize]; // the day's amount
};

struct ForecastRecords {
    CurrentRecord current;
    HourRecord hours[kMaxHours];
    DayRecord days[kMaxDays];
};

constexpr uint32_t kRecordAreaSize = sizeof(ForecastRecords); // the records, or the error text

// The PluginInstance block of metnocast; the host allocates sizeof bytes.
struct MetnoInstance {
    char latitude[kCoordinateSize];  // four decimals at most
    char longitude[kCoordinateSize];
    char contact[kContactSize];          // "" for the module's own words
    uint32_t days;        // 1..kMaxDays
    uint32_t hours;       // 0..kMaxHours
    uint32_t headers;     // request header list, or FIELD_LIST_NONE
    uint32_t lastFetch;   // SysMsCount at the last download
    uint32_t waitMs;      // the least time between downloads: an hour, or longer while the reply has not expired
    char lastModified[kFieldValueSize]; // of the records held, for If-Modified-Since; "" for none
    char pendingModified[kFieldValueSize]; // of the reply being read
    uint32_t keptCount;   // recordCount before the download, for a reply that did not change
    uint32_t recordCount; // 0: nothing read; else 1 + hourCount + dayCount
    uint32_t hourCount;
    uint32_t dayCount;
    int32_t errorFlag; // 1: the area holds the error text
    union {
        ForecastRecords records;
        char errorText[kRecordAreaSize];
    } area;
};

// One copy per loaded module, written only by InitModule and DoneModule.
struct ModuleState {
    const HostServices *host; // slot 0 translates every word, slot 4 the temperatures
};
extern ModuleState gModule;

} // namespace metnocast
