// Every entry point: the settings, the instance's two lists, the hourly
// download of the rates document into the host's temporary file.
#include "download_cycle.h"
#include "ecbrates.h"
#include "ecshttp.h"
#include "hourly_schedule.h"
#include "rates_reader.h"
#include "request_headers.h"
#include "service_host.h"
#include "settings.h"
#include "text.h"

namespace ecbrates {

ModuleState gModule = {nullptr};

namespace {

const PluginInfo kInfo = {
    "ECB",
    sizeof(EcbInstance),
    "ECB euro reference rates",
    kServiceHome,
    "The European Central Bank's euro foreign exchange reference rates, published around 16:00 CET on working "
    "days, in euros or, worked out exactly, in any currency the bank quotes. The rates are for information "
    "only.\necbrates 0.1.1 by Morvane. Source: European Central Bank.",
};

EcbInstance &Instance(void *block) {
    return *static_cast<EcbInstance *>(block);
}

// Runs once the temporary file exists: a download that cannot store its
// body keeps the previous result.
uint32_t PrepareRequest(void *block, char *url, uint32_t size) {
    FormatSecureServiceAddress(url, size, kHostOverrideVariable, kServiceHost, kRatesPath);
    HTTPClntReqFldClear(Instance(block).results); // each download replaces the whole result
    return 1;
}

void ReadBody(void *block, char *fileName) {
    try {
        (void)ReadReferenceRates(Instance(block), fileName, QueryCountryDate());
    } catch (...) {
        HTTPClntReqFldClear(Instance(block).results); // out of memory: no data
    }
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
    EcbInstance &instance = Instance(block);
    uint32_t result = ReadSettings(settings, instance);
    if (result != INIT_READY)
        return result;
    if (HTTPClntReqFldCreate(&instance.results) != 0)
        return INIT_NO_RESOURCE;
    instance.headers = CreateRequestHeaders(kAcceptDocuments, kUserAgent);
    HourlyScheduleStart(&instance.lastFetch); // the first Update downloads at once
    return INIT_READY;
}

void Done(void *block) {
    EcbInstance &instance = Instance(block);
    HTTPClntReqFldDestroy(instance.results);
    DestroyRequestHeaders(instance.headers);
    instance.headers = FIELD_LIST_NONE;
}

uint32_t Store(void *block, uint32_t settings) {
    StoreSettings(Instance(block), settings);
    return 0;
}

uint32_t GetResult(void *block, uint32_t output) {
    return HTTPClntReqFldCopy(output, Instance(block).results, 0) == 0 ? 0 : 1;
}

uint32_t Update(void *block, uint32_t cancelSem) {
    EcbInstance &instance = Instance(block);
    if (!HourlyScheduleDue(&instance.lastFetch))
        return 0;
    DownloadCycle cycle = ResultListCycle(BodyStore::TemporaryFile, gModule.host, &instance, instance.headers,
                                          PrepareRequest, ReadBody, instance.results);
    cycle.fileLimit = kReplyLimit;
    return RunDownloadCycle(cycle, cancelSem);
}

} // namespace ecbrates
