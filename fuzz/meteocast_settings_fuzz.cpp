// meteocast's settings: any four values through Init; what Store writes
// back is accepted again and written back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ecshttp.h"
#include "meteo_plugin.h"
#include "meteocast_state.h"
#include "setting_value.h"
#include "settings.h"

namespace {

// Checks that settings survive a round trip. ReadSettings fills an instance from the input,
// StoreSettings writes it to a second list, and an instance read back from that list must store
// the same text under each key. Input refused at the first read ends the run without a failure.
const char *const kKeys[] = {meteocast::kLatitudeKey, meteocast::kLongitudeKey, meteocast::kPlaceKey,
                             meteocast::kDaysKey};

std::string Stored(const meteocast::MeteocastInstance &instance, const char *key) {
    return FuzzSetting::storedBy(key, [&](uint32_t list) { meteocast::StoreSettings(instance, list); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    FuzzSetting setting({kKeys[0], kKeys[1], kKeys[2], kKeys[3]}, data, size);
    if (!setting.ok())
        return 0;
    meteocast::MeteocastInstance instance{};
    if (meteocast::ReadSettings(setting.list(), instance) != INIT_READY)
        return 0;
    if (instance.days < 1 || instance.days > meteocast::kMaxDays)
        std::abort();

    uint32_t again = FIELD_LIST_NONE;
    if (HTTPClntReqFldCreate(&again) != 0)
        return 0;
    meteocast::StoreSettings(instance, again);
    meteocast::MeteocastInstance reread{};
    // A refusal aborts here, unlike at the first read, because StoreSettings itself wrote these
    // values.
    if (meteocast::ReadSettings(again, reread) != INIT_READY)
        std::abort();
    HTTPClntReqFldDestroy(again);
    // Compares stored texts, not the raw input, so the first read may normalise a value.
    for (const char *key : kKeys)
        if (Stored(instance, key) != Stored(reread, key))
            std::abort();
    return 0;
}
