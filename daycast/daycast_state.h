// daycast: a daily forecast of up to seven days from the Weather
// Underground forecast interface for a free query text (a place or an ICAO
// station code), downloaded hourly. Its setting is "wundgr.query", with
// "ICAO" as a fallback.
//
// This header holds the instance record that the host allocates, the day
// record that the reader fills and the module-wide state.
#pragma once

#include <cstdint>

#include "plugin.h"
#include "request_address.h"

namespace daycast {

constexpr uint32_t kMaxDays = 7;
constexpr uint32_t kRecordAreaSize = 784; // seven days, or the error text
constexpr uint32_t kDateTextSize = 32;     // at most 30 characters are written
constexpr uint32_t kConditionsSize = 64;

// One forecast day, ready for display except the temperatures.
struct DayRecord {
    char date[kDateTextSize];         // "5.06.2026, Fri Jun 5", or ""
    int32_t lowCelsius;               // NO_TEMPERATURE when not given
    int32_t highCelsius;
    int32_t lowFahrenheit;
    int32_t highFahrenheit;
    char conditions[kConditionsSize]; // translated by the host, or as read
};

// The PluginInstance block of daycast; the host allocates sizeof bytes.
struct DaycastInstance {
    char *query;        // the instance's own copy of the query, at most 31 characters
    uint32_t headers;   // request header list, or FIELD_LIST_NONE
    uint32_t lastFetch; // SysMsCount at the last download
    uint32_t dayCount;  // valid days from the first on, 0..kMaxDays
    int32_t errorFlag;  // 1: the area holds the error text
    union {
        DayRecord days[kMaxDays];
        char errorText[kRecordAreaSize]; // at most 783 characters
    } area;
};

static_assert(sizeof(DayRecord) == 112);
static_assert(sizeof(DaycastInstance::area) == kRecordAreaSize);

// One copy per loaded module, written only by InitModule and DoneModule.
struct ModuleState {
    const HostServices *host;        // the host's table; its slot 0 translates conditions
    char addressPrefix[kPrefixSize]; // the address up to the query value
};
extern ModuleState gModule;

} // namespace daycast
