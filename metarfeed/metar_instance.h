// metarfeed: the latest METAR of up to four stations anywhere in the
// world, from the Aviation Weather Center's data interface (JSON, no key),
// one request for all of them, hourly. Setting: "ICAO", one to four
// station codes separated by blanks or commas.
//
// This header holds the instance record that the host allocates, the
// records that the reader fills and the module-wide state.
#pragma once

#include <atomic>
#include <cstdint>

#include "date_rewrite.h"
#include "plugin.h"

namespace metarfeed {

constexpr uint32_t kMaxStations = 4;
constexpr uint32_t kCodeSize = 5; // four letters or digits and the terminator

// Text sizes in bytes, terminator included.
constexpr uint32_t kStationSize = 80;    // "EDDB, Berlin/Brandenburg Arpt, BB, DE"
constexpr uint32_t kWindSize = 80;       // "from the SSW (200 degrees) at 9 MPH (8 KT) gusting to 29 MPH (25 KT)"
constexpr uint32_t kVisibilitySize = 24; // "10+ mile(s)"
constexpr uint32_t kWordsSize = 128;     // the sky's or the weather's words, translated
constexpr uint32_t kPercentSize = 8;     // "100%"
constexpr uint32_t kPressureSize = 40;   // "30.12 in. Hg (1020 hPa)"
constexpr uint32_t kCategorySize = 8;    // "LIFR"
constexpr uint32_t kReportSize = 256;    // the raw report as sent

// One station's observation, every text ready for display; temperatures
// stay whole Celsius numbers until GetResult.
struct StationRecord {
    char station[kStationSize];
    char updated[kForecastDateSize]; // the observation's time in UTC, the date in the country's order
    char wind[kWindSize];
    char visibility[kVisibilitySize];
    char sky[kWordsSize];
    char weather[kWordsSize];
    char humidity[kPercentSize]; // worked out from temperature and dew point
    char pressure[kPressureSize];
    char category[kCategorySize];
    char report[kReportSize];
    int32_t temperature; // NO_TEMPERATURE when not given
    int32_t dewPoint;    // NO_TEMPERATURE when not given
};

static_assert(sizeof(StationRecord) == 792);
constexpr uint32_t kRecordAreaSize = sizeof(StationRecord) * kMaxStations; // the records, or the error text

// The PluginInstance block of metarfeed; the host allocates sizeof bytes.
struct MetarInstance {
    char codes[kMaxStations][kCodeSize]; // upper case, in the order the user gave them
    uint32_t codeCount;   // 1..kMaxStations
    uint32_t headers;     // request header list, or FIELD_LIST_NONE
    uint32_t lastFetch;   // SysMsCount at the last download
    uint32_t recordCount; // stations read from the last reply, in the order of codes
    int32_t errorFlag;    // 1: the area holds the error text
    union {
        StationRecord records[kMaxStations];
        char errorText[kRecordAreaSize];
    } area;
};

// One copy per loaded module. host is written only by InitModule and
// DoneModule; lastRequest by every Update that asks the service, from the
// instances' own threads, hence atomic.
struct ModuleState {
    const HostServices *host; // slot 0 translates the words, slot 4 the temperatures
    std::atomic<uint32_t> lastRequest; // SysMsCount of the module's last request
    std::atomic<bool> asked;           // false until the first request
    uint32_t requestGapMs;             // kLeastRequestGapMs, or METARFEED_TEST_REQUEST_GAP_MS (tests only)
};
extern ModuleState gModule;

} // namespace metarfeed
