// The forecast reader on any file: the bytes are written to a private file
// that libecoxml loads, as the download cycle's temporary file would be.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "forecast_plugin.h"
#include "forecast_reader.h"
#include "sixcast_state.h"

namespace {

void TimeOfDayNoon(TimeOfDay *now) {
    *now = TimeOfDay{0, 12};
}

const HostServices kHost = {nullptr, TimeOfDayNoon, nullptr, nullptr, nullptr};

const std::string &DocumentPath() {
    static const std::string path = "/tmp/sixcast_forecast_fuzz." + std::to_string(getpid()) + ".xml";
    return path;
}

template <std::size_t N> bool Terminated(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

void RemoveDocument() {
    std::remove(DocumentPath().c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    sixcast::InitModule(&kHost);
    std::atexit(RemoveDocument);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    std::FILE *file = std::fopen(DocumentPath().c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::size_t written = std::fwrite(data, 1, size, file);
    std::fclose(file);
    if (written != size)
        return 0;

    sixcast::SixcastInstance instance{};
    sixcast::ReadForecastDocument(&instance, DocumentPath().c_str());
    if (instance.recordCount > sixcast::kMaxRecords)
        std::abort();
    for (uint32_t i = 0; i < instance.recordCount; ++i) {
        const sixcast::ForecastRecord &record = instance.area.records[i];
        // Every text of a counted record is terminated within its field.
        if (!Terminated(record.time) || !Terminated(record.cloudCover) || !Terminated(record.pressure) ||
            !Terminated(record.humidity) || !Terminated(record.windVelocity))
            std::abort();
    }
    return 0;
}
