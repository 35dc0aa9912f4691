// meteocast's readers on any file: the forecast reply into the records
// (with the most hourly steps and days), the air-quality reply of either
// index, then GetResult on both displays; the place reply; the reason of a
// refusal. The records stay within their counts and every text within its
// buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "document_file.h"
#include "ecshttp.h"
#include "meteo_plugin.h"
#include "meteocast_state.h"
#include "reply_reader.h"
#include "terminated.h"

namespace {

// Indexes hours and days by the instance's own counts, so the caller must have checked both
// against their limits first.
bool RecordsTerminated(const meteocast::MeteocastInstance &instance) {
    const meteocast::ForecastRecords &records = instance.area.records;
    for (uint32_t i = 0; i < instance.hourCount; ++i) {
        if (!Terminated(records.hours[i].time))
            return false;
    }
    // recordCount covers one record besides the days: a count of 3 checks days[0] and days[1].
    // Writing i + 1 on the left keeps a count of 0 from wrapping, as recordCount - 1 would.
    for (uint32_t i = 0; i + 1 < instance.recordCount; ++i) {
        const meteocast::DayRecord &day = records.days[i];
        if (!Terminated(day.date) || !Terminated(day.sunrise) || !Terminated(day.sunset) || day.moonPhase < -1 ||
            day.moonPhase > 7)
            return false;
    }
    return true;
}

void Show(meteocast::MeteocastInstance &instance) {
    uint32_t output = FIELD_LIST_NONE;
    if (HTTPClntReqFldCreate(&output) != 0)
        return;
    // Both displays share one list, cleared before each pass so that the second result does not
    // land on top of the first.
    for (uint32_t flags : {DISPLAY_CELSIUS, 0u}) {
        DisplayPrefs prefs{0, flags, "C"};
        HTTPClntReqFldClear(output);
        meteocast::GetResult(&instance, &prefs, output);
    }
    HTTPClntReqFldDestroy(output);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const char *name = WriteDocumentFile(data, size);
    if (name == nullptr)
        return 0;
    meteocast::MeteocastInstance instance{};
    instance.days = meteocast::kMaxDays;
    instance.hours = meteocast::kMaxHours;
    instance.windAsked = meteocast::WindUnit::KilometresPerHour;
    meteocast::ReadForecastReply(&instance, name);
    // The order is needed: || stops at a count that is too large, before RecordsTerminated would
    // use it as an index.
    if (instance.recordCount > 1 + meteocast::kMaxDays || instance.hourCount > meteocast::kMaxHours ||
        !RecordsTerminated(instance))
        std::abort();
    // The forecast records stay in place through both passes, so GetResult runs on them together
    // with what the air reader made of the same file for each index.
    for (meteocast::AirIndex index : {meteocast::AirIndex::European, meteocast::AirIndex::Us}) {
        instance.air = index;
        meteocast::ReadAirReply(&instance, name);
        if (instance.airCount > 1)
            std::abort();
        Show(instance);
    }

    // Empty at the start, so a reply reported as Found without a coordinate stored shows up as an
    // empty text.
    char latitude[meteocast::kCoordinateSize] = "";
    char longitude[meteocast::kCoordinateSize] = "";
    char shown[meteocast::kPlaceShownSize] = "";
    if (meteocast::ReadPlaceReply(name, latitude, longitude, shown) == meteocast::PlaceReply::Found &&
        (latitude[0] == '\0' || longitude[0] == '\0'))
        std::abort();
    // Checked whatever the reader returned, since the buffers were terminated before the call and
    // must still be so after a refusal.
    if (!Terminated(latitude) || !Terminated(longitude) || !Terminated(shown))
        std::abort();

    char reason[64];
    // Leaves no terminator in the buffer, so one found after a successful read was written by the
    // reader. When it returns false the buffer is not looked at.
    std::memset(reason, 'x', sizeof reason);
    if (meteocast::ReadServiceReason(name, reason, sizeof reason) && !Terminated(reason))
        std::abort();
    return 0;
}
