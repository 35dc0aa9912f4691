// Every entry point but GetResult (results.cpp).
#include "daily_plugin.h"

#include <cstdlib>

#include "daily_reader.h"
#include "daycast_state.h"
#include "download_cycle.h"
#include "ecshttp.h"
#include "hourly_schedule.h"
#include "owned_text.h"
#include "request_address.h"
#include "request_headers.h"

namespace daycast {

ModuleState gModule = {nullptr, ""};

namespace {

constexpr uint32_t kQuerySize = 32; // at most 31 characters

const char kName[] = "Wunderground"; // short name and title

const PluginInfo kInfo = {
    kName,
    sizeof(DaycastInstance),
    kName,
    kServiceHome,
    "Reliable and accurate weather information from Weather Underground.\n"
    "Conditions and forecasts are watched for places all over the world.",
};

// The cast holds only for a block of the size that kInfo announces to the host.
DaycastInstance &Instance(void *block) {
    return *static_cast<DaycastInstance *>(block);
}

// Called back by the download cycle: the prefix is shared by the module, the query belongs to the
// instance.
uint32_t PrepareAddress(void *block, char *url, uint32_t size) {
    return ComposeAddress(url, size, gModule.addressPrefix, Instance(block).query);
}

void ReadDownload(void *block, char *fileName) {
    ReadDailyForecast(&Instance(block), fileName);
}

} // namespace

const PluginInfo *GetInfo() {
    return &kInfo;
}

// The environment is read here once, so a later change to it does not reach the addresses of a
// running module.
void InitModule(const HostServices *host) {
    gModule.host = host;
    MakeAddressPrefixFromEnvironment(gModule.addressPrefix);
}

void DoneModule() {
    gModule.host = nullptr;
}

uint32_t Init(uint32_t settings, void *block) {
    char query[kQuerySize] = "";
    // Without the key itself the fallback is not consulted.
    if (HTTPClntReqFldGet(settings, kQueryKey, query, sizeof query) != 0)
        return INIT_BAD_SETTINGS;
    // An empty main setting falls back to the other key: "" and "EDDB" give "EDDB". The result is
    // ignored because the next test looks at the text itself.
    if (query[0] == '\0')
        (void)HTTPClntReqFldGet(settings, kFallbackKey, query, sizeof query);
    if (query[0] == '\0')
        return INIT_BAD_SETTINGS;

    DaycastInstance &instance = Instance(block);
    // The buffer ends with this call, so the instance keeps a heap copy, which Done frees. Copying
    // before the header list is made means a failure here leaves nothing to release.
    instance.query = OwnedTextCopy(query);
    if (instance.query == nullptr)
        return INIT_NO_RESOURCE;
    instance.headers = CreateRequestHeaders(kAcceptDocuments);
    HourlyScheduleStart(&instance.lastFetch);
    // The area is not cleared; a zero count and flag say that nothing in it is valid yet.
    instance.dayCount = 0;
    instance.errorFlag = 0;
    return INIT_READY;
}

void Done(void *block) {
    DaycastInstance &instance = Instance(block);
    DestroyRequestHeaders(instance.headers);
    instance.headers = FIELD_LIST_NONE;
    std::free(instance.query);
    instance.query = nullptr;
}

// The query goes under the main key even if it came from the fallback, so an Init with these
// settings finds it there.
uint32_t Store(void *block, uint32_t settings) {
    HTTPClntReqFldSet(settings, kQueryKey, Instance(block).query, FIELD_SET_REPLACE);
    return 0;
}

uint32_t Update(void *block, uint32_t cancelSem) {
    DaycastInstance &instance = Instance(block);
    if (!HourlyScheduleDue(&instance.lastFetch))
        return 0;
    // The error text shares its bytes with the day records, so writing it destroys them; that is
    // why the day count is handed over together with the flag.
    ErrorArea area{&instance.errorFlag, instance.area.errorText, kRecordAreaSize, &instance.dayCount};
    return RunDownloadCycle(
        AreaFileCycle(gModule.host, &instance, instance.headers, PrepareAddress, ReadDownload, &area), cancelSem);
}

} // namespace daycast
