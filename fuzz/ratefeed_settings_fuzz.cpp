// ratefeed's "cbr.list" setting: any value through Init; an accepted one is
// written back by Store as "*" or as codes of up to three characters, each
// followed by one space, at most twenty of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "currency_list.h"
#include "rate_instance.h"
#include "ratefeed.h"
#include "setting_value.h"

namespace {

bool IsStoredList(const std::string &stored) {
    if (stored == "*")
        return true;
    std::size_t codes = 0, start = 0;
    while (start < stored.size()) {
        std::size_t space = stored.find(' ', start);
        if (space == std::string::npos || space == start || space - start > 3)
            return false;
        ++codes;
        start = space + 1;
    }
    return codes >= 1 && codes <= kMaxCodes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    FuzzSetting setting({ratefeed::kListKey}, data, size);
    if (!setting.ok())
        return 0;
    RateInstance instance{};
    if (ratefeed::Init(setting.list(), &instance) != INIT_READY)
        return 0;
    std::string stored =
        FuzzSetting::storedBy(ratefeed::kListKey, [&](uint32_t list) { return ratefeed::Store(&instance, list); });
    if (!IsStoredList(stored))
        std::abort();
    ratefeed::Done(&instance);
    return 0;
}
