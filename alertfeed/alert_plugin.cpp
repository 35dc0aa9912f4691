// Every entry point but GetResult (results.cpp).
#include "alert_plugin.h"

#include <ctime>

#include "alertfeed_state.h"
#include "download_cycle.h"
#include "ecshttp.h"
#include "hourly_schedule.h"
#include "host_translation.h"
#include "place_lookup.h"
#include "warning_list.h"
#include "warning_reader.h"
#include "request_address.h"
#include "request_headers.h"
#include "settings.h"

namespace alertfeed {

// The prefixes stay empty until InitModule fills them, so that must run before any address is
// composed. The clock is a pointer so that another can stand in for it; ShownWarningEnded falls
// back to std::time when it is null.
ModuleState gModule = {nullptr, "", "", "", std::time};

namespace {

const PluginInfo kInfo = {
    "Weather warnings",
    sizeof(AlertfeedInstance),
    "Official weather warnings",
    kServiceHome,
    "The official weather warnings in force for one place: the US National Weather Service, or MeteoAlarm "
    "for Europe's national services.\nalertfeed 0.1.1 by Morvane.",
};

AlertfeedInstance &Instance(void *block) {
    return *static_cast<AlertfeedInstance *>(block);
}

// Fits ComposeAlertAddress to the callback shape of the download cycle, which hands the instance
// back as an untyped block. 0 means that no address could be made.
uint32_t Prepare(void *block, char *url, uint32_t size) {
    return ComposeAlertAddress(url, size, gModule, Instance(block));
}

// The readers run inside the download cycle: nothing may leave them.
void Read(void *block, char *fileName) {
    AlertfeedInstance &instance = Instance(block);
    try {
        if (instance.source == Source::MeteoAlarm)
            ReadMeteoAlarmReply(&instance, fileName);
        else
            ReadNwsReply(&instance, fileName);
    } catch (...) {
        instance.recordCount = 0; // out of memory: no data
    }
}

uint32_t PreparePlace(void *block, char *url, uint32_t size) {
    return ComposePlaceAddress(url, size, gModule.placePrefix, Instance(block).place);
}

void ReadPlace(void *block, char *fileName) {
    AlertfeedInstance &instance = Instance(block);
    try {
        instance.recordCount = 0;
        // The message shares its bytes with the warning records, so the record count is handed
        // over along with the flag and the text.
        if (ReadPlaceReply(fileName, instance.latitude, instance.longitude) == PlaceReply::NotFound) {
            char text[64];
            TranslateInto(gModule.host, kPlaceNotFound, text, sizeof text);
            StoreAreaError(ErrorArea{&instance.errorFlag, instance.area.errorText, kRecordAreaSize,
                                     &instance.recordCount},
                           text);
        }
    } catch (...) {
        // Update takes an empty latitude as "not looked up yet", so a half-read pair is not used
        // and a later due Update asks again.
        instance.latitude[0] = '\0';
    }
}

uint32_t ReadRefusal(void *, char *fileName, char *text, uint32_t size) {
    try {
        return ReadProblemDetail(fileName, text, size) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

const PluginInfo *GetInfo() {
    return &kInfo;
}

void InitModule(const HostServices *host) {
    gModule.host = host;
    MakeAddressPrefixesFromEnvironment(gModule);
}

void DoneModule() {
    gModule.host = nullptr;
}

uint32_t Init(uint32_t settings, void *block) {
    AlertfeedInstance &instance = Instance(block);
    uint32_t result = ReadSettings(settings, instance);
    // Leaves before the header list is created, so a refused instance has none to destroy.
    if (result != INIT_READY)
        return result;
    char userAgent[kUserAgentSize];
    FormatUserAgent(instance.contact, userAgent, sizeof userAgent);
    instance.headers = CreateRequestHeaders(instance.source == Source::Nws ? kAcceptGeoJson : kAcceptJson, userAgent);
    HourlyScheduleStart(&instance.lastFetch);
    // Zero, not one: GetResult then writes nothing, whereas one would say that a reply was read
    // and held no warning in force.
    instance.recordCount = 0;
    instance.errorFlag = 0;
    instance.nextEnd = kNoEnd;
    return INIT_READY;
}

void Done(void *block) {
    AlertfeedInstance &instance = Instance(block);
    DestroyRequestHeaders(instance.headers);
    instance.headers = FIELD_LIST_NONE;
}

uint32_t Store(void *block, uint32_t settings) {
    StoreSettings(Instance(block), settings);
    return 0;
}

namespace {

// Runs one cycle for either request, the place look-up or the warnings; the two callbacks are all
// that differs. Both report errors into the same area, the storage of the records.
uint32_t Download(AlertfeedInstance &instance, uint32_t cancelSem, uint32_t (*prepare)(void *, char *, uint32_t),
                  void (*read)(void *, char *)) {
    ErrorArea area{&instance.errorFlag, instance.area.errorText, kRecordAreaSize, &instance.recordCount};
    DownloadCycle cycle = AreaFileCycle(gModule.host, &instance, instance.headers, prepare, read, &area);
    cycle.fileLimit = kReplyLimit;
    cycle.refusal = ReadRefusal;
    return RunDownloadCycle(cycle, cancelSem);
}

// A warning shown has ended since the last look: the host then asks for
// the results again, which leave it out, though no download is due.
bool ShownWarningEnded(AlertfeedInstance &instance) {
    std::time_t now = gModule.clock != nullptr ? gModule.clock(nullptr) : std::time(nullptr);
    // A count of 1 is a reply without warnings. An end equal to now has passed, as in InForce:
    // with nextEnd 1000 the answer is false at 999 and true at 1000.
    if (instance.errorFlag != 0 || instance.recordCount <= 1 || instance.nextEnd > static_cast<int64_t>(now))
        return false;
    // Moves on to the next later end, so the same end is not reported at every call; two that
    // passed since the last look are reported together.
    instance.nextEnd = NextEnd(instance, now);
    return true;
}

} // namespace

// A place is looked up until that has succeeded once; the warnings follow
// in the same Update.
uint32_t Update(void *block, uint32_t cancelSem) {
    AlertfeedInstance &instance = Instance(block);
    if (!HourlyScheduleDue(&instance.lastFetch))
        return ShownWarningEnded(instance) ? 1 : 0;
    if (instance.source == Source::Nws && instance.latitude[0] == '\0') {
        uint32_t lookedUp = Download(instance, cancelSem, PreparePlace, ReadPlace);
        // Without coordinates there is no point to ask about, so the look-up's own result goes
        // back to the host. Once found, they stay in the instance and later Updates skip this
        // step.
        if (instance.latitude[0] == '\0')
            return lookedUp;
    }
    return Download(instance, cancelSem, Prepare, Read);
}

} // namespace alertfeed
