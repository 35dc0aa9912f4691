// meteocast: the current weather, an hourly forecast of up to 48 hours, a
// forecast of one to seven days with the sun and the moon, and the air
// quality for any place, from the Open-Meteo services, downloaded hourly.
// Its settings are "latitude" and "longitude" in decimal degrees, or
// "place", a name the service's geocoding interface turns into
// coordinates once; "days", "hours", "air", "wind" and "pressure".
//
// This header holds the instance record that the host allocates, the
// records that the reader fills and the module-wide state. Numbers are
// kept as the service gave them (NaN for none) and written as text in
// GetResult, so a Fahrenheit display or another unit converts from the
// service's own value.
#pragma once

#include <cstdint>

#include "date_rewrite.h"
#include "plugin.h"
#include "request_address.h"

#include "coordinate_text.h"

namespace meteocast {

using ::kCoordinateSize;

constexpr uint32_t kMaxDays = 7;
constexpr uint32_t kDefaultDays = 3;
constexpr uint32_t kMaxHours = 48;
constexpr uint32_t kDefaultHours = 12;

// Text sizes in bytes, terminator included.
constexpr uint32_t kPlaceSize = 64;      // a place name of at most 63 bytes
constexpr uint32_t kPlaceShownSize = 192; // "name, region, country"
constexpr uint32_t kWordSize = 64;       // a translated word or two
constexpr uint32_t kClockSize = 8;       // "07:58"

// The units a speed can be asked in; FromDisplay: m/s for a Celsius
// display, mph for a Fahrenheit one.
enum class WindUnit : uint32_t { FromDisplay, MetresPerSecond, KilometresPerHour, MilesPerHour, Knots };
// The units of the pressure; FromDisplay: hPa, or inHg for Fahrenheit.
enum class PressureUnit : uint32_t { FromDisplay, Hectopascal, MillimetresOfMercury, InchesOfMercury };
// Which air-quality index is asked for, if any.
enum class AirIndex : uint32_t { None, European, Us };

// The weather now; NaN marks a value the reply did not give.
struct CurrentRecord {
    double temperature;   // °C
    double feelsLike;     // °C
    int32_t weatherCode;  // WMO code, -1 when not given
    double windSpeed;     // in the unit asked of the service
    double windBearing;   // degrees
    double gusts;         // in the unit asked of the service
    double humidity;      // %
    double pressure;      // hPa at sea level
    double precipitation; // mm in the last hour
    double uvIndex;
    double visibility;    // metres
    double cloudCover;    // %
};

// One hourly step after the current one.
struct HourRecord {
    char time[kForecastDateSize]; // "14:00", or the date first on another day; "" when not given
    double temperature;
    int32_t weatherCode;
    double precipitationChance; // %
    double precipitation;       // mm
    double windSpeed;
    double windBearing;
};

// One forecast day.
struct DayRecord {
    char date[kForecastDateSize]; // in the country's order, or ""
    double low;                   // °C
    double high;
    int32_t weatherCode;
    double precipitationChance; // the day's highest probability, %
    char sunrise[kClockSize];   // local "07:58", or ""
    char sunset[kClockSize];
    double daylight;            // seconds
    int32_t moonPhase;          // 0 new moon .. 7 waning crescent; -1 without a date
};

struct ForecastRecords {
    CurrentRecord current;
    HourRecord hours[kMaxHours];
    DayRecord days[kMaxDays];
};

// The pollens the air-quality service gives (Europe only, in season).
constexpr uint32_t kPollenKinds = 6;

struct AirRecord {
    double index;               // the European or US AQI
    double pm25;                // µg/m³
    double pm10;                // µg/m³
    double ozone;               // µg/m³
    double pollen[kPollenKinds]; // grains/m³, in the order of kPollenNames
};

constexpr uint32_t kRecordAreaSize = sizeof(ForecastRecords); // the records, or the error text
constexpr uint32_t kAirAreaSize = 256;                        // the air record, or its error text

// The PluginInstance block of meteocast; the host allocates sizeof bytes.
struct MeteocastInstance {
    char place[kPlaceSize];           // "" when the coordinates were given
    char placeShown[kPlaceShownSize]; // the look-up's name, region and country; else the place as given
    char latitude[kCoordinateSize];   // "" until the place has been looked up
    char longitude[kCoordinateSize];
    uint32_t days;        // forecast days asked for, 1..kMaxDays
    uint32_t hours;       // hourly steps asked for, 0..kMaxHours
    AirIndex air;
    WindUnit wind;        // as set; FromDisplay when not
    PressureUnit pressure;
    WindUnit windAsked;   // the unit the speeds came in: as asked, or as the reply names it (never FromDisplay)
    uint32_t headers;     // request header list, or FIELD_LIST_NONE
    uint32_t lastFetch;   // SysMsCount at the last download
    uint32_t recordCount; // 0: nothing read; else the current record, then hourCount hours and the days
    uint32_t hourCount;   // hourly steps read
    int32_t errorFlag;    // 1: the area holds the error text
    uint32_t airCount;    // 1: the air record was read
    int32_t airErrorFlag; // 1: the air area holds the air request's error text
    union {
        ForecastRecords records;
        char errorText[kRecordAreaSize];
    } area;
    union {
        AirRecord record;
        char errorText[kAirAreaSize];
    } airArea;
};

static_assert(sizeof(AirRecord) <= kAirAreaSize);

// One copy per loaded module, written only by InitModule and DoneModule.
struct ModuleState {
    const HostServices *host;         // the host's table; slot 0 translates every word
    char forecastPrefix[kPrefixSize]; // the forecast's address up to its query
    char placePrefix[kPrefixSize];    // the place look-up's address up to its query
    char airPrefix[kPrefixSize];      // the air-quality address up to its query
};
extern ModuleState gModule;

} // namespace meteocast
