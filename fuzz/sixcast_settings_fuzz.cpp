// sixcast's "rp5.id" setting: any value through Init; an accepted one is
// written back by Store as a decimal number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ecshttp.h"
#include "forecast_plugin.h"
#include "sixcast_state.h"
#include "setting_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    FuzzSetting setting({sixcast::kSettingKey}, data, size);
    if (!setting.ok())
        return 0;
    sixcast::SixcastInstance instance{};
    if (sixcast::Init(setting.list(), &instance) != INIT_READY)
        return 0;
    std::string stored =
        FuzzSetting::storedBy(sixcast::kSettingKey, [&](uint32_t list) { return sixcast::Store(&instance, list); });
    if (stored.empty() || stored.find_first_not_of("0123456789") != std::string::npos)
        std::abort();
    sixcast::Done(&instance);
    return 0;
}
