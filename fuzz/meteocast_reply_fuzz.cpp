// meteocast's readers on any file: the forecast reply into the records,
// then GetResult; the place reply; the reason of a refusal. The records
// stay within their counts and every text within its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "document_file.h"
#include "ecshttp.h"
#include "meteo_plugin.h"
#include "meteocast_state.h"
#include "reply_reader.h"
#include "terminated.h"

namespace {

bool RecordsTerminated(const meteocast::MeteocastInstance &instance) {
    const meteocast::ForecastRecords &records = instance.area.records;
    const meteocast::CurrentRecord &now = records.current;
    if (!Terminated(now.conditions) || !Terminated(now.wind) || !Terminated(now.humidity) ||
        !Terminated(now.pressure))
        return false;
    for (uint32_t i = 0; i + 1 < instance.recordCount; ++i) {
        const meteocast::DayRecord &day = records.days[i];
        if (!Terminated(day.date) || !Terminated(day.conditions) || !Terminated(day.precipitation))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const char *name = WriteDocumentFile(data, size);
    if (name == nullptr)
        return 0;
    meteocast::MeteocastInstance instance{};
    instance.days = meteocast::kMaxDays;
    meteocast::ReadForecastReply(&instance, name);
    if (instance.recordCount > 1 + meteocast::kMaxDays || !RecordsTerminated(instance))
        std::abort();
    uint32_t output = FIELD_LIST_NONE;
    if (HTTPClntReqFldCreate(&output) == 0) {
        DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
        meteocast::GetResult(&instance, &prefs, output);
        HTTPClntReqFldDestroy(output);
    }

    char latitude[meteocast::kCoordinateSize] = "";
    char longitude[meteocast::kCoordinateSize] = "";
    if (meteocast::ReadPlaceReply(name, latitude, longitude) == meteocast::PlaceReply::Found &&
        (latitude[0] == '\0' || longitude[0] == '\0'))
        std::abort();
    if (!Terminated(latitude) || !Terminated(longitude))
        std::abort();

    char reason[64];
    std::memset(reason, 'x', sizeof reason);
    if (meteocast::ReadServiceReason(name, reason, sizeof reason) && !Terminated(reason))
        std::abort();
    return 0;
}
