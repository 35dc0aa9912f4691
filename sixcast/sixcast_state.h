// sixcast: a weather forecast of up to five steps for one numeric location
// of the rp5 forecast service, downloaded at four fixed times of day. Its
// one setting is "rp5.id", the location identifier.
//
// This header holds the instance record that the host allocates, the
// forecast record that the reader fills and the module-wide state (the word
// table has its own, in word_table.h).
#pragma once

#include <cstdint>

#include "plugin.h"
#include "request_address.h"
#include "word_table.h"

namespace sixcast {

constexpr uint32_t kMaxRecords = 5;
constexpr uint32_t kRecordAreaSize = 720; // the records, or the error text
constexpr uint32_t kNoSlot = 0xFFFF;      // no download time chosen yet

// Field sizes in bytes, terminator included.
constexpr uint32_t kTimeSize = 32;
constexpr uint32_t kCloudCoverSize = 48;
constexpr uint32_t kPressureSize = 28;
constexpr uint32_t kHumiditySize = 8;
constexpr uint32_t kWindVelocitySize = 16;

// One forecast step, every text ready for display. Word fields index the
// module's word table (kNoWord for none), so a record stays 144 bytes and
// five of them fill the 720-byte area exactly.
struct ForecastRecord {
    char time[kTimeSize];               // date rewritten for the user's country
    char cloudCover[kCloudCoverSize];   // "40%"
    char pressure[kPressureSize];       // value, blank, unit word; or ""
    int32_t temperature;                // Celsius; NO_TEMPERATURE for none
    char humidity[kHumiditySize];       // "75%"
    int32_t windDirection;              // Word, or kNoWord
    char windVelocity[kWindVelocitySize]; // value, blank, unit word
    int32_t falls;                      // Word, or kNoWord
};

// The PluginInstance block of sixcast; the host allocates sizeof bytes.
struct SixcastInstance {
    uint32_t locationId;  // rp5 location identifier
    uint32_t headers;     // request header list, or FIELD_LIST_NONE
    uint32_t nextSlot;    // hour * 256 + minute of the next download, or kNoSlot
    uint32_t lastAsked;   // hour * 256 + minute of the previous Update
    uint32_t recordCount; // valid records from the first on, 0..kMaxRecords
    int32_t errorFlag;    // 1: the area holds the error text
    union {
        ForecastRecord records[kMaxRecords];
        char errorText[kRecordAreaSize]; // at most 719 characters
    } area;
};

static_assert(sizeof(ForecastRecord) == 144);
static_assert(sizeof(SixcastInstance::area) == kRecordAreaSize);

// One copy per loaded module, written only by InitModule and DoneModule.
struct ModuleState {
    const HostServices *host;          // the host's table
    char requestPrefix[kPrefixSize];   // the address up to the location id
};
extern ModuleState gModule;

// Empty texts, no words and no temperature: what a record holds before
// the reader fills it, so that no counted record shows stale bytes.
void ClearRecord(ForecastRecord &record);

} // namespace sixcast
