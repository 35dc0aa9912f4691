// metarfeed's "ICAO" setting: any value through Init; an accepted one is
// written back by Store as one to four codes of four capitals or digits,
// separated by single blanks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "metar_instance.h"
#include "metarfeed.h"
#include "settings.h"
#include "setting_value.h"

namespace {

bool IsStoredList(const std::string &stored) {
    std::size_t codes = 0;
    for (std::size_t at = 0; at < stored.size(); at += 5, ++codes) {
        if (stored.size() - at < 4 || (at + 4 < stored.size() && stored[at + 4] != ' '))
            return false;
        if (stored.substr(at, 4).find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string::npos)
            return false;
    }
    return stored.size() % 5 == 4 && codes >= 1 && codes <= metarfeed::kMaxStations;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    FuzzSetting setting({metarfeed::kStationKey}, data, size);
    if (!setting.ok())
        return 0;
    metarfeed::MetarInstance instance{};
    if (metarfeed::Init(setting.list(), &instance) != INIT_READY)
        return 0;
    std::string stored = FuzzSetting::storedBy(metarfeed::kStationKey,
                                               [&](uint32_t out) { return metarfeed::Store(&instance, out); });
    if (!IsStoredList(stored))
        std::abort();
    metarfeed::Done(&instance);
    return 0;
}
