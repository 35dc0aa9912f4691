// The forecast reader on any file loaded through libecoxml.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "document_file.h"
#include "forecast_plugin.h"
#include "forecast_reader.h"
#include "sixcast_state.h"
#include "terminated.h"

namespace {

// Runs the forecast reader on the input as a file and aborts on too many records or an
// unterminated text in a counted one. InitModule gets kHost once, before the first input, and its
// clock gives the same time at each call, so a result does not depend on when the fuzzer runs.
void TimeOfDayNoon(TimeOfDay *now) {
    *now = TimeOfDay{0, 12};
}

const HostServices kHost = {nullptr, TimeOfDayNoon, nullptr, nullptr, nullptr};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    sixcast::InitModule(&kHost);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const char *name = WriteDocumentFile(data, size);
    if (name == nullptr)
        return 0;
    sixcast::SixcastInstance instance{};
    sixcast::ReadForecastDocument(&instance, name);
    // Must come before the loop, which indexes records up to recordCount.
    if (instance.recordCount > sixcast::kMaxRecords)
        std::abort();
    for (uint32_t i = 0; i < instance.recordCount; ++i) {
        const sixcast::ForecastRecord &record = instance.area.records[i];
        if (!Terminated(record.time) || !Terminated(record.cloudCover) || !Terminated(record.pressure) ||
            !Terminated(record.humidity) || !Terminated(record.windVelocity))
            std::abort();
    }
    return 0;
}
