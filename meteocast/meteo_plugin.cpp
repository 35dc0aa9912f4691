// Every entry point but GetResult (results.cpp).
#include "meteo_plugin.h"

#include "download_cycle.h"
#include "ecshttp.h"
#include "hourly_schedule.h"
#include "host_translation.h"
#include "meteocast_state.h"
#include "reply_reader.h"
#include "request_address.h"
#include "request_headers.h"
#include "settings.h"

namespace meteocast {

// In the order of ModuleState: the host, then the forecast, place and air prefixes. InitModule has
// to fill them before an address can be composed.
ModuleState gModule = {nullptr, "", "", ""};

namespace {

const PluginInfo kInfo = {
    "Open-Meteo",
    sizeof(MeteocastInstance),
    "Open-Meteo forecast",
    kServiceHome,
    "The weather now, by the hour and for up to seven days, the sun, the moon and the air for any place, from "
    "Open-Meteo, without a key.\n"
    "meteocast 0.1.1 by Morvane. Weather data by Open-Meteo.com (CC BY 4.0); air quality by Open-Meteo.com "
    "with CAMS, the Copernicus Atmosphere Monitoring Service (CC BY 4.0).",
};

MeteocastInstance &Instance(void *block) {
    return *static_cast<MeteocastInstance *>(block);
}

// The error text shares its bytes with the forecast records, so the flag and the record count go
// along with it: they tell which of the two the area holds.
ErrorArea AreaOf(MeteocastInstance &instance) {
    return ErrorArea{&instance.errorFlag, instance.area.errorText, kRecordAreaSize, &instance.recordCount};
}

// Apart from the forecast's area, so an error of the air request leaves the forecast on show.
ErrorArea AirAreaOf(MeteocastInstance &instance) {
    return ErrorArea{&instance.airErrorFlag, instance.airArea.errorText, kAirAreaSize, &instance.airCount};
}

// The service's names of the speed units, in the order of WindUnit.
constexpr const char *kServiceWindUnits[] = {"ms", "ms", "kmh", "mph", "kn"};

uint32_t PrepareForecast(void *block, char *url, uint32_t size) {
    MeteocastInstance &instance = Instance(block);
    // The display is not known at download time, so FromDisplay is asked as metres per second.
    // windAsked keeps the choice with the data and must be set before the query below uses it as
    // an index: Knots is 4 and gives "kn".
    instance.windAsked = instance.wind == WindUnit::FromDisplay ? WindUnit::MetresPerSecond : instance.wind;
    ForecastQuery query{instance.days, instance.hours, kServiceWindUnits[static_cast<uint32_t>(instance.windAsked)]};
    return ComposeForecastAddress(url, size, gModule.forecastPrefix, instance.latitude, instance.longitude, query);
}

uint32_t PrepareAir(void *block, char *url, uint32_t size) {
    const MeteocastInstance &instance = Instance(block);
    return ComposeAirAddress(url, size, gModule.airPrefix, instance.latitude, instance.longitude,
                             instance.air == AirIndex::Us);
}

uint32_t PreparePlace(void *block, char *url, uint32_t size) {
    return ComposePlaceAddress(url, size, gModule.placePrefix, Instance(block).place);
}

// The readers run inside the download cycle: nothing may leave them.
void ReadForecast(void *block, char *fileName) {
    try {
        ReadForecastReply(&Instance(block), fileName);
    } catch (...) {
        Instance(block).recordCount = 0; // out of memory: no data
    }
}

void ReadAir(void *block, char *fileName) {
    try {
        ReadAirReply(&Instance(block), fileName);
    } catch (...) {
        Instance(block).airCount = 0;
    }
}

void ReadPlace(void *block, char *fileName) {
    MeteocastInstance &instance = Instance(block);
    try {
        instance.recordCount = 0;
        // Writes the coordinates straight into the instance, where Update looks for them.
        PlaceReply found = ReadPlaceReply(fileName, instance.latitude, instance.longitude, instance.placeShown);
        if (found == PlaceReply::NotFound) {
            char text[kWordSize];
            TranslateInto(gModule.host, kPlaceNotFound, text, sizeof text);
            StoreAreaError(AreaOf(instance), text);
        }
    } catch (...) {
        // An empty latitude tells Update that the look-up is still to be done; a read broken off
        // halfway must not leave one that looks finished.
        instance.latitude[0] = '\0';
    }
}

// Gives the cycle the service's own reason for a refused request. It needs no instance, since the
// text goes into the caller's buffer, and an exception counts as no reason found.
uint32_t ReadRefusal(void *, char *fileName, char *text, uint32_t size) {
    try {
        return ReadServiceReason(fileName, text, size) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// One path for all three requests; they differ in the address composed, the reader and the place
// for an error. area is this call's own copy, so its address holds until the cycle has run.
uint32_t Download(MeteocastInstance &instance, uint32_t cancelSem, uint32_t (*prepare)(void *, char *, uint32_t),
                  void (*read)(void *, char *), ErrorArea area) {
    DownloadCycle cycle = AreaFileCycle(gModule.host, &instance, instance.headers, prepare, read, &area);
    cycle.fileLimit = kReplyLimit;
    cycle.refusal = ReadRefusal;
    return RunDownloadCycle(cycle, cancelSem);
}

} // namespace

const PluginInfo *GetInfo() {
    return &kInfo;
}

void InitModule(const HostServices *host) {
    gModule.host = host;
    // Read from the environment once here, so a later change of it has no effect until InitModule
    // runs again.
    MakeAddressPrefixesFromEnvironment(gModule.forecastPrefix, gModule.placePrefix, gModule.airPrefix);
}

void DoneModule() {
    gModule.host = nullptr;
}

uint32_t Init(uint32_t settings, void *block) {
    MeteocastInstance &instance = Instance(block);
    // Comes before the header list is created, so a refused setting leaves nothing to release.
    uint32_t result = ReadSettings(settings, instance);
    if (result != INIT_READY)
        return result;
    instance.headers = CreateRequestHeaders(kAcceptJson);
    HourlyScheduleStart(&instance.lastFetch);
    // The areas themselves are not cleared; these counts and flags mark them as holding neither
    // data nor an error text.
    instance.recordCount = 0;
    instance.hourCount = 0;
    instance.errorFlag = 0;
    instance.airCount = 0;
    instance.airErrorFlag = 0;
    instance.windAsked = WindUnit::MetresPerSecond;
    return INIT_READY;
}

void Done(void *block) {
    MeteocastInstance &instance = Instance(block);
    DestroyRequestHeaders(instance.headers);
    // The list is gone after the call above, so the block must not keep its handle.
    instance.headers = FIELD_LIST_NONE;
}

uint32_t Store(void *block, uint32_t settings) {
    StoreSettings(Instance(block), settings);
    return 0;
}

// The place is looked up until that has succeeded once; the forecast
// follows in the same Update, and the air quality after a forecast that
// was read: one request of each at most.
uint32_t Update(void *block, uint32_t cancelSem) {
    MeteocastInstance &instance = Instance(block);
    // Until the hour is up, the earlier results stay as they are and no request is made.
    if (!HourlyScheduleDue(&instance.lastFetch))
        return 0;
    // Coordinates given in the settings skip this step, and so do those from an earlier look-up.
    if (instance.latitude[0] == '\0') {
        uint32_t lookedUp = Download(instance, cancelSem, PreparePlace, ReadPlace, AreaOf(instance));
        // Judged by the latitude and not by the return value, as a reply can arrive without naming
        // a place. The forecast cannot be asked for without coordinates, so the look-up's result
        // is returned.
        if (instance.latitude[0] == '\0')
            return lookedUp;
    }
    // Cleared before the forecast is asked for, so air values of an earlier hour never stand
    // beside a newer forecast or its error.
    instance.airCount = 0;
    instance.airErrorFlag = 0;
    uint32_t forecast = Download(instance, cancelSem, PrepareForecast, ReadForecast, AreaOf(instance));
    // The air request follows only when the forecast asked the server, stored no error and gave
    // records.
    if (forecast != 1 || instance.air == AirIndex::None || instance.errorFlag != 0 || instance.recordCount == 0)
        return forecast;
    // The result is left aside: the forecast has already asked the server, so Update returns 1
    // either way, and an air error stays in its own area.
    Download(instance, cancelSem, PrepareAir, ReadAir, AirAreaOf(instance));
    return 1;
}

} // namespace meteocast
