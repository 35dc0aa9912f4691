// alertfeed's settings: any values through Init; what Store writes back
// is accepted again and written back unchanged, and the address it makes
// fits and keeps to the service's path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alertfeed_state.h"
#include "ecshttp.h"
#include "request_address.h"
#include "setting_value.h"
#include "settings.h"

namespace {

const char *const kKeys[] = {alertfeed::kSourceKey,  alertfeed::kLatitudeKey, alertfeed::kLongitudeKey,
                             alertfeed::kCountryKey, alertfeed::kRegionKey,   alertfeed::kLanguageKey,
                             alertfeed::kContactKey};

std::string Stored(const alertfeed::AlertfeedInstance &instance, const char *key) {
    return FuzzSetting::storedBy(key, [&](uint32_t list) { alertfeed::StoreSettings(instance, list); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    FuzzSetting setting({kKeys[0], kKeys[1], kKeys[2], kKeys[3], kKeys[4], kKeys[5], kKeys[6]}, data, size);
    if (!setting.ok())
        return 0;
    alertfeed::AlertfeedInstance instance{};
    if (alertfeed::ReadSettings(setting.list(), instance) != INIT_READY)
        return 0;
    alertfeed::ModuleState state{};
    alertfeed::MakeAddressPrefixes(state, nullptr);
    char url[2048];
    if (alertfeed::ComposeAlertAddress(url, sizeof url, state, instance) != 1 ||
        std::strpbrk(url + std::strlen("https://"), "?#") !=
            (instance.source == alertfeed::Source::Nws ? std::strchr(url, '?') : nullptr))
        std::abort(); // a country never adds a query or a fragment

    uint32_t again = FIELD_LIST_NONE;
    if (HTTPClntReqFldCreate(&again) != 0)
        return 0;
    alertfeed::StoreSettings(instance, again);
    alertfeed::AlertfeedInstance reread{};
    if (alertfeed::ReadSettings(again, reread) != INIT_READY)
        std::abort();
    HTTPClntReqFldDestroy(again);
    for (const char *key : kKeys)
        if (Stored(instance, key) != Stored(reread, key))
            std::abort();
    return 0;
}
