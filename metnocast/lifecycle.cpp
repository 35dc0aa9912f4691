// Every entry point but GetResult (results.cpp): the settings, the request
// the service's terms ask for (a User-Agent with a contact, four decimals,
// If-Modified-Since, no download before the last reply expired), and the
// reply.
#include <cstring>

#include "download_cycle.h"
#include "ecshttp.h"
#include "forecast_reader.h"
#include "host_translation.h"
#include "http_date.h"
#include "hourly_schedule.h"
#include "metno_instance.h"
#include "metnocast.h"
#include "query_value.h"
#include "request_headers.h"
#include "service_host.h"
#include "settings.h"
#include "text.h"

namespace metnocast {

ModuleState gModule = {nullptr};

namespace {

constexpr uint32_t kUserAgentSize = 192;
constexpr uint32_t kStatusNotModified = 304;
constexpr uint32_t kStatusOk = 200;
constexpr uint32_t kStatusForbidden = 403;
// The service refuses a User-Agent it finds generic or without a contact.
constexpr char kAskedForContact[] = "403 Forbidden: MET Norway asks for a contact, set contact = your e-mail address";

const PluginInfo kInfo = {
    "MET Norway",
    sizeof(MetnoInstance),
    "MET Norway Locationforecast",
    kServiceHome,
    "The weather now, up to 48 hours and up to seven days for any place, from the Norwegian Meteorological "
    "Institute's Locationforecast, without a key.\nmetnocast 0.1.1 by Morvane. Weather data from MET Norway "
    "(CC BY 4.0).",
};

MetnoInstance &Instance(void *block) {
    return *static_cast<MetnoInstance *>(block);
}

ErrorArea AreaOf(MetnoInstance &instance) {
    return ErrorArea{&instance.errorFlag, instance.area.errorText, kRecordAreaSize, &instance.recordCount};
}

uint32_t PrepareRequest(void *block, char *url, uint32_t size) {
    const MetnoInstance &instance = Instance(block);
    FormatSecureServiceAddress(url, size, kHostOverrideVariable, kServiceHost, kForecastQuery);
    bool fits = AppendQueryValue(url, size, instance.latitude) && AppendAddressText(url, size, "&lon=") &&
                AppendQueryValue(url, size, instance.longitude);
    return fits ? 1 : 0;
}

// Every complete reply: how long it stays fresh, its Last-Modified, and a
// 304, which leaves the forecast held as it is.
uint32_t ReadHead(void *block, uint32_t status, const ReplyHead &head) {
    MetnoInstance &instance = Instance(block);
    char expires[kFieldValueSize], date[kFieldValueSize];
    bool fresh = ReplyField(head, "Expires", expires, sizeof expires) && ReplyField(head, "Date", date, sizeof date);
    uint32_t freshMs = fresh ? FreshForMs(expires, date) : 0;
    instance.waitMs = freshMs > kHourlyInterval ? freshMs : kHourlyInterval;
    instance.pendingModified[0] = '\0';
    if (status == kStatusOk && !ReplyField(head, "Last-Modified", instance.pendingModified, kFieldValueSize))
        instance.pendingModified[0] = '\0';
    if (status == kStatusForbidden && instance.contact[0] == '\0') {
        char text[kRecordAreaSize < 256 ? kRecordAreaSize : 256];
        TranslateInto(gModule.host, kAskedForContact, text, sizeof text);
        StoreAreaError(AreaOf(instance), text);
        return 1;
    }
    if (status != kStatusNotModified)
        return 0;
    instance.recordCount = instance.keptCount;
    return 1;
}

// The reader runs inside the download cycle: nothing may leave it.
void ReadReply(void *block, char *fileName) {
    MetnoInstance &instance = Instance(block);
    try {
        ReadForecast(instance, fileName, QueryCountryDate());
    } catch (...) {
        instance.recordCount = 0; // out of memory: no data
    }
    TextCopy(instance.lastModified, kFieldValueSize, instance.recordCount > 0 ? instance.pendingModified : "");
}

// The header list of this download: If-Modified-Since only while the
// instance shows a forecast that reply's Last-Modified belongs to.
void RenewHeaders(MetnoInstance &instance) {
    DestroyRequestHeaders(instance.headers);
    char agent[kUserAgentSize];
    ComposeUserAgent(instance, agent, sizeof agent);
    instance.headers = CreateRequestHeaders(kAcceptJson, agent);
    if (instance.headers != FIELD_LIST_NONE && instance.recordCount > 0 && instance.errorFlag == 0 &&
        instance.lastModified[0] != '\0')
        HTTPClntReqFldSet(instance.headers, "If-Modified-Since", instance.lastModified, FIELD_SET_REPLACE);
}

} // namespace

const PluginInfo *GetInfo() {
    return &kInfo;
}

void InitModule(const HostServices *host) {
    gModule.host = host;
}

void DoneModule() {
    gModule.host = nullptr;
}

uint32_t Init(uint32_t settings, void *block) {
    MetnoInstance &instance = Instance(block);
    uint32_t result = ReadSettings(settings, instance);
    if (result != INIT_READY)
        return result;
    instance.headers = FIELD_LIST_NONE;
    HourlyScheduleStart(&instance.lastFetch);
    instance.waitMs = kHourlyInterval;
    instance.lastModified[0] = instance.pendingModified[0] = '\0';
    instance.keptCount = instance.recordCount = instance.hourCount = instance.dayCount = 0;
    instance.errorFlag = 0;
    return INIT_READY;
}

void Done(void *block) {
    MetnoInstance &instance = Instance(block);
    DestroyRequestHeaders(instance.headers);
    instance.headers = FIELD_LIST_NONE;
}

uint32_t Store(void *block, uint32_t settings) {
    StoreSettings(Instance(block), settings);
    return 0;
}

uint32_t Update(void *block, uint32_t cancelSem) {
    MetnoInstance &instance = Instance(block);
    if (!ScheduleDue(&instance.lastFetch, instance.waitMs))
        return 0;
    instance.waitMs = kHourlyInterval; // until a reply says otherwise
    RenewHeaders(instance);
    instance.keptCount = instance.errorFlag == 0 ? instance.recordCount : 0;
    ErrorArea area = AreaOf(instance);
    DownloadCycle cycle = AreaFileCycle(gModule.host, &instance, instance.headers, PrepareRequest, ReadReply, &area);
    cycle.fileLimit = kReplyLimit;
    cycle.head = ReadHead;
    return RunDownloadCycle(cycle, cancelSem);
}

} // namespace metnocast
