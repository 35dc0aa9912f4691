// ratefeed: the central bank's official daily exchange rates of foreign
// currencies against the ruble, downloaded hourly. Setting: "cbr.list",
// "*" or the currency codes to show. Results: one field per currency, its
// nominal and name as the key, its code, rate and currency word as the
// value.
#include "export.h"
#include "plugin.h"
#include "rates_module.h"
#include "ratefeed.h"

namespace {

const PluginInfo kInfo = {
    "CBR",
    sizeof(RateInstance),
    "Central Bank of the Rus. Fed.",
    ratefeed::kServiceHome,
    "The Central Bank of the Russian Federation sets official rates of foreign currencies against the ruble, used for the state "
    "budget, for the government's payments and settlements with enterprises, organisations and "
    "individuals, and for taxation and accounting.",
};

RateInstance *AsRates(void *instance) {
    return static_cast<RateInstance *>(instance);
}

} // namespace

PLUGIN_EXPORT void InitModule(const HostServices *host) {
    ratefeed::InitModule(host);
}

PLUGIN_EXPORT void DoneModule(void) {
    ratefeed::DoneModule();
}

PLUGIN_EXPORT const PluginInfo *GetInfo(void) {
    return &kInfo;
}

PLUGIN_EXPORT uint32_t Init(uint32_t settings, void *instance) {
    return ratefeed::Init(settings, AsRates(instance));
}

PLUGIN_EXPORT void Done(void *instance) {
    ratefeed::Done(AsRates(instance));
}

PLUGIN_EXPORT uint32_t Store(void *instance, uint32_t settings) {
    return ratefeed::Store(AsRates(instance), settings);
}

PLUGIN_EXPORT uint32_t GetResult(void *instance, const DisplayPrefs *, uint32_t output) {
    return ratefeed::GetResult(AsRates(instance), output);
}

PLUGIN_EXPORT uint32_t Update(void *instance, uint32_t cancelSem) {
    return ratefeed::Update(AsRates(instance), cancelSem, ratefeed::RatesHost());
}
