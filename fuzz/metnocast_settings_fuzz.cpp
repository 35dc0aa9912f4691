// metnocast's settings: any values through Init; accepted ones are written
// back with four decimals at most, days and hours in range, and a
// User-Agent of one line that its contact cannot close.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "metno_instance.h"
#include "metnocast.h"
#include "settings.h"
#include "setting_value.h"

namespace {

bool AtMostFourDecimals(const std::string &text) {
    std::size_t point = text.find('.');
    return !text.empty() && (point == std::string::npos || text.size() - point - 1 <= 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    FuzzSetting setting({metnocast::kLatitudeKey, metnocast::kLongitudeKey, metnocast::kDaysKey,
                         metnocast::kHoursKey, metnocast::kContactKey},
                        data, size);
    if (!setting.ok())
        return 0;
    metnocast::MetnoInstance instance{};
    if (metnocast::Init(setting.list(), &instance) != INIT_READY)
        return 0;
    auto stored = [&](const char *key) {
        return FuzzSetting::storedBy(key, [&](uint32_t out) { return metnocast::Store(&instance, out); });
    };
    if (!AtMostFourDecimals(stored(metnocast::kLatitudeKey)) || !AtMostFourDecimals(stored(metnocast::kLongitudeKey)) ||
        instance.days < 1 || instance.days > metnocast::kMaxDays || instance.hours > metnocast::kMaxHours)
        std::abort();
    char agent[192];
    metnocast::ComposeUserAgent(instance, agent, sizeof agent);
    const char *open = std::strchr(agent, '(');
    if (open == nullptr || std::strchr(open + 1, '(') != nullptr || std::strchr(agent, ')') != agent + std::strlen(agent) - 1 ||
        std::strpbrk(agent, "\r\n") != nullptr)
        std::abort();
    metnocast::Done(&instance);
    return 0;
}
