// metarfeed's reader on any file, four stations asked for, then
// GetResult: the record count stays within the stations and every text
// within its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "document_file.h"
#include "ecshttp.h"
#include "metar_instance.h"
#include "metarfeed.h"
#include "reply_reader.h"
#include "terminated.h"

namespace {

bool RecordTerminated(const metarfeed::StationRecord &record) {
    return Terminated(record.station) && Terminated(record.updated) && Terminated(record.wind) &&
           Terminated(record.visibility) && Terminated(record.sky) && Terminated(record.weather) &&
           Terminated(record.humidity) && Terminated(record.pressure) && Terminated(record.category) &&
           Terminated(record.report);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const char *name = WriteDocumentFile(data, size);
    if (name == nullptr)
        return 0;
    metarfeed::MetarInstance instance{};
    const char *codes[] = {"EDDB", "KJFK", "UUEE", "K1V4"};
    // The loop takes kMaxStations entries from codes, so the array needs at least that many. Each
    // literal holds five bytes with its terminator, and kCodeSize may not exceed that.
    for (uint32_t i = 0; i < metarfeed::kMaxStations; ++i)
        std::memcpy(instance.codes[i], codes[i], metarfeed::kCodeSize);
    // Set by hand, because no settings are read here and the reader gets its stations from the
    // instance alone.
    instance.codeCount = metarfeed::kMaxStations;
    metarfeed::ReadMetarReply(instance, name, CountryDate{1, "."});
    // Has to come before the loop below, which trusts the count as its bound on records.
    if (instance.recordCount > metarfeed::kMaxStations)
        std::abort();
    for (uint32_t i = 0; i < instance.recordCount; ++i)
        if (!RecordTerminated(instance.area.records[i]))
            std::abort();
    uint32_t output = FIELD_LIST_NONE;
    // Reached only when the records passed, so GetResult works on terminated texts. Without a list
    // this step is skipped and the input still counts as handled.
    if (HTTPClntReqFldCreate(&output) == 0) {
        DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
        metarfeed::GetResult(&instance, &prefs, output);
        HTTPClntReqFldDestroy(output);
    }
    return 0;
}
