// Update: the hourly schedule and the download of the daily rates document
// into the host's temporary file.
#include "download_cycle.h"
#include "ecshttp.h"
#include "hourly_schedule.h"
#include "rates_module.h"
#include "rates_reader.h"
#include "ratefeed.h"
#include "text.h"

namespace ratefeed {

namespace {

// What the download cycle hands back to the callbacks below.
struct Download {
    RateInstance *instance;
    const char *host;
};

// Runs once the temporary file exists: a download that cannot store its
// body keeps the previous result.
uint32_t PrepareRequest(void *context, char *url, uint32_t size) {
    const Download &download = *static_cast<Download *>(context);
    TextFormat(url, size, "http://%s%s", download.host, kRatesPath);
    // Each download replaces the whole result, even when it fails.
    HTTPClntReqFldClear(download.instance->results);
    return 1;
}

void ReadBody(void *context, char *fileName) {
    ReadDailyRates(static_cast<Download *>(context)->instance, fileName);
}

} // namespace

uint32_t Update(RateInstance *instance, uint32_t cancelSem, const char *host) {
    if (!HourlyScheduleDue(&instance->lastFetch))
        return 0;

    Download download{instance, host};
    return RunDownloadCycle(ResultListCycle(BodyStore::TemporaryFile, gModule.host, &download, instance->headers,
                                            PrepareRequest, ReadBody, instance->results),
                            cancelSem);
}

} // namespace ratefeed
