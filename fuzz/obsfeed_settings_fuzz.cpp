// obsfeed's "ICAO" setting: any value through Init; an accepted one is four
// ASCII letters, written back upper case by Store.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "instance.h"
#include "setting_value.h"
#include "station.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    FuzzSetting setting({obsfeed::kStationKey}, data, size);
    if (!setting.ok())
        return 0;
    ObsInstance station{};
    if (obsfeed::Init(setting.list(), &station) != INIT_READY)
        return 0;
    std::string stored =
        FuzzSetting::storedBy(obsfeed::kStationKey, [&](uint32_t list) { return obsfeed::Store(&station, list); });
    std::string given = setting.value(0);
    if (stored.size() != 4 || given.size() != 4)
        std::abort();
    for (std::size_t i = 0; i < 4; ++i)
        if (!std::isupper(static_cast<unsigned char>(stored[i])) ||
            std::toupper(static_cast<unsigned char>(given[i])) != stored[i])
            std::abort();
    obsfeed::Done(&station);
    return 0;
}
