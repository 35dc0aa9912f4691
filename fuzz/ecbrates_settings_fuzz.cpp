// ecbrates' "list" and "base" settings: any values through Init; accepted
// ones are written back by Store as "*" or codes of up to three characters
// each followed by one space, and a base of three capitals.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ecb_instance.h"
#include "ecbrates.h"
#include "settings.h"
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
    return codes >= 1 && codes <= ecbrates::kMaxCodes;
}

bool IsBase(const std::string &stored) {
    return stored.size() == 3 && stored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    FuzzSetting setting({ecbrates::kListKey, ecbrates::kBaseKey}, data, size);
    if (!setting.ok())
        return 0;
    ecbrates::EcbInstance instance{};
    if (ecbrates::Init(setting.list(), &instance) != INIT_READY)
        return 0;
    std::string list =
        FuzzSetting::storedBy(ecbrates::kListKey, [&](uint32_t out) { return ecbrates::Store(&instance, out); });
    std::string base =
        FuzzSetting::storedBy(ecbrates::kBaseKey, [&](uint32_t out) { return ecbrates::Store(&instance, out); });
    if (!IsStoredList(list) || !IsBase(base))
        std::abort();
    ecbrates::Done(&instance);
    return 0;
}
