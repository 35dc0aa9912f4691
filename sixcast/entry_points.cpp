// The exported entry points of sixcast.so; each forwards to the module's
// own implementation in forecast_plugin.cpp.
#include "export.h"
#include "forecast_plugin.h"

// Has to run before Update, which returns 0 as long as no host is stored.
PLUGIN_EXPORT void InitModule(const HostServices *host) {
    sixcast::InitModule(host);
}

PLUGIN_EXPORT void DoneModule(void) {
    sixcast::DoneModule();
}

// Returns a constant record, so it needs no earlier InitModule.
PLUGIN_EXPORT const PluginInfo *GetInfo(void) {
    return sixcast::GetInfo();
}

// The block must have at least the instance size that GetInfo announces, since the implementation
// uses it directly as a SixcastInstance.
PLUGIN_EXPORT uint32_t Init(uint32_t settings, void *instance) {
    return sixcast::Init(settings, instance);
}

PLUGIN_EXPORT void Done(void *instance) {
    sixcast::Done(instance);
}

PLUGIN_EXPORT uint32_t Store(void *instance, uint32_t settings) {
    return sixcast::Store(instance, settings);
}

PLUGIN_EXPORT uint32_t GetResult(void *instance, const DisplayPrefs *prefs, uint32_t output) {
    return sixcast::GetResult(instance, prefs, output);
}

PLUGIN_EXPORT uint32_t Update(void *instance, uint32_t cancelSem) {
    return sixcast::Update(instance, cancelSem);
}
