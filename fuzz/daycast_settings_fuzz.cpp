// daycast's "wundgr.query" setting with "ICAO" as its fallback: any pair of
// values through Init; an accepted query is written back by Store as the
// value that was used, at most 31 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "daily_plugin.h"
#include "daycast_state.h"
#include "setting_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    FuzzSetting setting({daycast::kQueryKey, daycast::kFallbackKey}, data, size);
    if (!setting.ok())
        return 0;
    daycast::DaycastInstance instance{};
    if (daycast::Init(setting.list(), &instance) != INIT_READY)
        return 0;
    std::string stored =
        FuzzSetting::storedBy(daycast::kQueryKey, [&](uint32_t list) { return daycast::Store(&instance, list); });
    std::string used = setting.value(0).empty() ? setting.value(1) : setting.value(0);
    if (stored.empty() || stored != used.substr(0, 31))
        std::abort();
    daycast::Done(&instance);
    return 0;
}
