// metnocast's reader on any file, every hour and day asked for, then
// GetResult: the counts stay within the records and every text within its
// buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "document_file.h"
#include "ecshttp.h"
#include "forecast_reader.h"
#include "metno_instance.h"
#include "metnocast.h"
#include "terminated.h"

namespace {

// Writes the input to a file, lets ReadForecast fill an instance with the hour and day limits at
// their maximum, and aborts on a count out of range or an unterminated text. Hours and days are
// examined only up to their counts, the current record in every case. An instance that passes then
// goes through GetResult.
bool RecordsTerminated(const metnocast::MetnoInstance &instance) {
    const metnocast::ForecastRecords &records = instance.area.records;
    const metnocast::CurrentRecord &now = records.current;
    if (!Terminated(now.conditions) || !Terminated(now.wind) || !Terminated(now.humidity) ||
        !Terminated(now.pressure) || !Terminated(now.cloudCover))
        return false;
    for (uint32_t i = 0; i < instance.hourCount; ++i) {
        const metnocast::HourRecord &hour = records.hours[i];
        if (!Terminated(hour.time) || !Terminated(hour.conditions) || !Terminated(hour.precipitation) ||
            !Terminated(hour.wind))
            return false;
    }
    for (uint32_t i = 0; i < instance.dayCount; ++i) {
        const metnocast::DayRecord &day = records.days[i];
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
    metnocast::MetnoInstance instance{};
    instance.hours = metnocast::kMaxHours;
    instance.days = metnocast::kMaxDays;
    metnocast::ReadForecast(instance, name, CountryDate{1, "."});
    // The counts are tested first, since || stops at a bad one before RecordsTerminated uses it as
    // a loop bound. A nonzero recordCount must cover the current record too: 3 hours and 2 days
    // make 6.
    if (instance.hourCount > metnocast::kMaxHours || instance.dayCount > metnocast::kMaxDays ||
        (instance.recordCount != 0 && instance.recordCount != 1 + instance.hourCount + instance.dayCount) ||
        !RecordsTerminated(instance))
        std::abort();
    uint32_t output = FIELD_LIST_NONE;
    if (HTTPClntReqFldCreate(&output) == 0) {
        DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
        // The list's contents are not examined; the call only has to run through on whatever the
        // reader left.
        metnocast::GetResult(&instance, &prefs, output);
        HTTPClntReqFldDestroy(output);
    }
    return 0;
}
