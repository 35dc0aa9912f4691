// Every entry point but GetResult (results.cpp): the setting, the header
// list, the hourly download of every station's report in one request.
#include <cstdlib>
#include <cstring>

#include "download_cycle.h"
#include "ecshttp.h"
#include "hourly_schedule.h"
#include "metar_instance.h"
#include "metarfeed.h"
#include "query_value.h"
#include "reply_reader.h"
#include "request_headers.h"
#include "service_host.h"
#include "settings.h"
#include "syslayer.h"
#include "text.h"

namespace metarfeed {

ModuleState gModule = {nullptr, {0}, {false}, kLeastRequestGapMs};

namespace {

const PluginInfo kInfo = {
    "AWC METAR",
    sizeof(MetarInstance),
    "Aviation Weather Center METAR",
    kServiceHome,
    "The latest METAR of up to four stations anywhere in the world, from the NOAA Aviation Weather Center's "
    "data interface, without a key, in one request an hour.\nmetarfeed 0.1.1 by Morvane.",
};

MetarInstance &Instance(void *block) {
    return *static_cast<MetarInstance *>(block);
}

ErrorArea AreaOf(MetarInstance &instance) {
    return ErrorArea{&instance.errorFlag, instance.area.errorText, kRecordAreaSize, &instance.recordCount};
}

// "https://aviationweather.gov/api/data/metar?ids=EDDB,KJFK&format=json",
// or the same over plain HTTP from METARFEED_HOST.
uint32_t PrepareRequest(void *block, char *url, uint32_t size) {
    const MetarInstance &instance = Instance(block);
    FormatSecureServiceAddress(url, size, kHostOverrideVariable, kServiceHost, kMetarQuery);
    bool fits = true;
    for (uint32_t i = 0; fits && i < instance.codeCount && i < kMaxStations; ++i) // letters and digits: nothing to encode
        fits = (i == 0 || AppendAddressText(url, size, ",")) && AppendAddressText(url, size, instance.codes[i]);
    return fits && AppendAddressText(url, size, "&format=json") ? 1 : 0;
}

// The reader runs inside the download cycle: nothing may leave it.
void ReadReply(void *block, char *fileName) {
    try {
        ReadMetarReply(Instance(block), fileName, QueryCountryDate());
    } catch (...) {
        Instance(block).recordCount = 0; // out of memory: no data
    }
}

} // namespace

const PluginInfo *GetInfo() {
    return &kInfo;
}

void InitModule(const HostServices *host) {
    gModule.host = host;
    // The soak runs many instance lives a second against a local server.
    const char *gap = std::getenv("METARFEED_TEST_REQUEST_GAP_MS");
    gModule.requestGapMs = gap != nullptr && std::strcmp(gap, "0") == 0 ? 0 : kLeastRequestGapMs;
}

void DoneModule() {
    gModule.host = nullptr;
}

uint32_t Init(uint32_t settings, void *block) {
    MetarInstance &instance = Instance(block);
    uint32_t result = ReadSettings(settings, instance);
    if (result != INIT_READY)
        return result;
    instance.headers = CreateRequestHeaders(kAcceptJson, kUserAgent);
    HourlyScheduleStart(&instance.lastFetch);
    instance.recordCount = 0;
    instance.errorFlag = 0;
    return INIT_READY;
}

void Done(void *block) {
    MetarInstance &instance = Instance(block);
    DestroyRequestHeaders(instance.headers);
    instance.headers = FIELD_LIST_NONE;
}

uint32_t Store(void *block, uint32_t settings) {
    StoreSettings(Instance(block), settings);
    return 0;
}

// True, and the request noted, when no instance of the module asked the
// service within the last minute; the next minute's round asks again.
static bool RequestAllowed() {
    uint32_t now = 0;
    SysMsCount(&now);
    uint32_t last = gModule.lastRequest.load();
    if (gModule.asked.load() && now - last < gModule.requestGapMs)
        return false;
    if (!gModule.lastRequest.compare_exchange_strong(last, now))
        return false; // another instance asked just now
    gModule.asked.store(true);
    return true;
}

uint32_t Update(void *block, uint32_t cancelSem) {
    MetarInstance &instance = Instance(block);
    uint32_t now = 0;
    SysMsCount(&now);
    if (now - instance.lastFetch < kHourlyInterval || !RequestAllowed())
        return 0;
    instance.lastFetch = now;
    ErrorArea area = AreaOf(instance);
    DownloadCycle cycle = AreaFileCycle(gModule.host, &instance, instance.headers, PrepareRequest, ReadReply, &area);
    cycle.fileLimit = kReplyLimit;
    return RunDownloadCycle(cycle, cancelSem);
}

} // namespace metarfeed
