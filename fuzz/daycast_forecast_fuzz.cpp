// The daily forecast reader on any file loaded through libecoxml.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "daily_plugin.h"
#include "daily_reader.h"
#include "daycast_state.h"
#include "document_file.h"
#include "terminated.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const char *name = WriteDocumentFile(data, size);
    if (name == nullptr)
        return 0;
    // Fresh for each input, so no day of an earlier file is checked again.
    daycast::DaycastInstance instance{};
    daycast::ReadDailyForecast(&instance, name);
    // Checked before the loop, which indexes days by this count and could otherwise run past the
    // array.
    if (instance.dayCount > daycast::kMaxDays)
        std::abort();
    for (uint32_t i = 0; i < instance.dayCount; ++i)
        if (!Terminated(instance.area.days[i].date) || !Terminated(instance.area.days[i].conditions))
            std::abort();
    return 0;
}
