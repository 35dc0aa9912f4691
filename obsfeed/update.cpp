// Update: the hourly schedule and the download of the station's report
// into memory.
#include "download_cycle.h"
#include "ecshttp.h"
#include "hourly_schedule.h"
#include "report_layout.h"
#include "report_reader.h"
#include "station.h"
#include "text.h"

namespace obsfeed {

namespace {

// What the download cycle hands back to the callbacks below.
struct Download {
    ObsInstance *station;
    const char *host;
};

uint32_t PrepareRequest(void *context, char *url, uint32_t size) {
    const Download &download = *static_cast<Download *>(context);
    // "%.4s": the station code has no terminator of its own.
    TextFormat(url, size, "http://%s/pub/data/observations/metar/decoded/%.4s.TXT", download.host,
               download.station->station);
    // Each download replaces the whole result, even when it fails.
    HTTPClntReqFldClear(download.station->results);
    ResetTemperatures(download.station);
    return 1;
}

// Only a reply laid out as a decoded report is read; any other leaves the
// result list empty.
void ReadBody(void *context, char *body) {
    if (HasDecodedReportLayout(body))
        ReadDecodedReport(static_cast<Download *>(context)->station, body);
}

} // namespace

uint32_t Update(ObsInstance *station, uint32_t cancelSem, const char *host) {
    if (!HourlyScheduleDue(&station->lastFetch))
        return 0;

    Download download{station, host};
    return RunDownloadCycle(ResultListCycle(BodyStore::Memory, nullptr, &download, station->headers, PrepareRequest,
                                            ReadBody, station->results),
                            cancelSem);
}

} // namespace obsfeed
