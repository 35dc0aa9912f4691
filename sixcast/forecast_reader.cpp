/*
 * Turns a forecast document into display-ready records. ReadForecastDocument asks once for the
 * country's date rules, then the XML walk calls back for each timestep, and the callback clears
 * the record at that index before FillRecord fills it. Values go straight into the record or
 * through one small work buffer that successive elements reuse. Unit, direction and precipitation
 * words come from the module's word table, so that table has to be made first for them to appear.
 */
#include "forecast_reader.h"

#include <cstring>

#include "date_rewrite.h"
#include "decimal_degrees.h"
#include "forecast_words.h"
#include "plugin.h"
#include "text.h"
#include "xml_access.h"
#include "xml_walk.h"

namespace sixcast {

namespace {

// At least the largest capacity used with the work buffer; falls, at 64, takes all of it.
constexpr uint32_t kWorkSize = 64;

// Capacities of the elements read (terminator included).
constexpr uint32_t kDatetimeCapacity = 32;
// Two bytes below the field's 48, so that 45 characters, the "%" and the terminator fit.
constexpr uint32_t kCloudCoverCapacity = 46;
constexpr uint32_t kPressureCapacity = 24;
constexpr uint32_t kTemperatureCapacity = 61;
// Five characters, the "%" and the terminator take 7 of the field's 8 bytes.
constexpr uint32_t kHumidityCapacity = 6;
constexpr uint32_t kDirectionCapacity = 62;
constexpr uint32_t kVelocityCapacity = 15;
constexpr uint32_t kFallsCapacity = 64;

// Longest pressure and velocity texts that still carry their unit.
constexpr std::size_t kPressureRoom = 23;
// With the 5-byte unit "m/sec" a value may have 8 characters: 8 + 5 < 14, and with blank and
// terminator that fills 15 of 16 bytes.
constexpr std::size_t kVelocityRoom = 14;

constexpr MissingText kLeave = MissingText::LeaveBuffer;

uint32_t Read(char *out, uint32_t capacity, uint32_t timestep, const char *name, bool *exists = nullptr) {
    return ChildText(out, capacity, timestep, name, kLeave, exists);
}

// A value and its unit, or nothing when the unit does not fit.
void SetPressure(ForecastRecord &record, const char *value, uint32_t length) {
    const char *unit = WordText(kMillimetresHg);
    // Tested first, so that an empty value never shows a unit alone. An absent unit word still
    // lets the value through.
    if (length == 0)
        record.pressure[0] = '\0';
    else if (unit == nullptr)
        TextCopy(record.pressure, sizeof record.pressure, value);
    else if (length + std::strlen(unit) < kPressureRoom)
        TextFormat(record.pressure, sizeof record.pressure, "%s %s", value, unit);
    else
        record.pressure[0] = '\0';
}

// A value and its unit, or the value alone when the unit does not fit.
void SetWindVelocity(ForecastRecord &record, const char *value, uint32_t length) {
    const char *unit = WordText(kMetresPerSecond);
    if (unit != nullptr && length + std::strlen(unit) < kVelocityRoom)
        TextFormat(record.windVelocity, sizeof record.windVelocity, "%s %s", value, unit);
    else
        TextCopy(record.windVelocity, sizeof record.windVelocity, value);
}

void FillRecord(ForecastRecord &record, uint32_t timestep, const CountryDate &dates) {
    char work[kWorkSize];

    bool hasDatetime = false;
    // The copy below depends on hasDatetime and not on a length, so the buffer must hold a valid
    // string even for an element without text.
    work[0] = '\0';
    Read(work, kDatetimeCapacity, timestep, "datetime", &hasDatetime);
    if (hasDatetime) {
        TextCopy(record.time, sizeof record.time, work);
        RewriteForecastDate(record.time, dates);
    }

    // A UTF-8 value cut inside a character loses that character: with "%"
    // behind it, the host would read the whole as windows-1251.
    if (Read(record.cloudCover, kCloudCoverCapacity, timestep, "cloud_cover") > 0 &&
        TextDropCutCharacter(record.cloudCover) > 0)
        TextAppend(record.cloudCover, sizeof record.cloudCover, "%");

    uint32_t length = Read(work, kPressureCapacity, timestep, "pressure");
    SetPressure(record, work, length);

    // Without a temperature text the record keeps NO_TEMPERATURE from ClearRecord.
    if (Read(work, kTemperatureCapacity, timestep, "temperature") > 0)
        record.temperature = DecimalDegrees(work);

    if (Read(record.humidity, kHumidityCapacity, timestep, "humidity") > 0)
        TextAppend(record.humidity, sizeof record.humidity, "%");

    // Without a direction the velocity is not read either.
    if (Read(work, kDirectionCapacity, timestep, "wind_direction") > 0) {
        record.windDirection = WordIfPresent(DirectionWord(work));
        // The buffer still holds the direction text, and SetWindVelocity uses its value whatever
        // the length.
        work[0] = '\0';
        length = Read(work, kVelocityCapacity, timestep, "wind_velocity");
        SetWindVelocity(record, work, length);
    }

    if (Read(work, kFallsCapacity, timestep, "falls") > 0)
        record.falls = WordIfPresent(FallsWord(work));
}

} // namespace

void ClearRecord(ForecastRecord &record) {
    // The three assignments must follow the memset: 0 is a real temperature and also the index of
    // kNord, so zero bytes cannot mean "none".
    std::memset(&record, 0, sizeof record);
    record.temperature = NO_TEMPERATURE;
    record.windDirection = kNoWord;
    record.falls = kNoWord;
}

void ReadForecastDocument(SixcastInstance *instance, const char *fileName) {
    struct Reading {
        SixcastInstance *instance;
        CountryDate dates;
    } reading{instance, QueryCountryDate()};
    auto fill = [](void *context, uint32_t index, uint32_t timestep) {
        Reading &r = *static_cast<Reading *>(context);
        // The records share their bytes with the error text, so filling one overwrites that text;
        // errorFlag is not changed here.
        ForecastRecord &record = r.instance->area.records[index];
        ClearRecord(record);
        FillRecord(record, timestep, r.dates);
    };
    // The callback indexes the record array directly and relies on this limit to stay inside it.
    const NamedChildren names{"weather", "point", "timestep", kMaxRecords};
    uint32_t count = 0;
    if (VisitNamedChildren(fileName, names, fill, &reading, &count))
        instance->recordCount = count;
}

} // namespace sixcast
