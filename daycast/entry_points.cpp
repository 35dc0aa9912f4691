// The exported entry points of daycast.so; each forwards to the module's
// own implementation in daily_plugin.cpp and results.cpp.
#include "daily_plugin.h"
#include "export.h"

// The daycast:: qualifier matters in each of these forwarders: a plain InitModule(host) here would
// find this exported global function and call itself without end.
PLUGIN_EXPORT void InitModule(const HostServices *host) {
    daycast::InitModule(host);
}

PLUGIN_EXPORT void DoneModule(void) {
    daycast::DoneModule();
}

PLUGIN_EXPORT const PluginInfo *GetInfo(void) {
    return daycast::GetInfo();
}

PLUGIN_EXPORT uint32_t Init(uint32_t settings, void *instance) {
    return daycast::Init(settings, instance);
}

PLUGIN_EXPORT void Done(void *instance) {
    daycast::Done(instance);
}

PLUGIN_EXPORT uint32_t Store(void *instance, uint32_t settings) {
    return daycast::Store(instance, settings);
}

// Returns 0 even when the instance holds an error; the host learns of that from the "ERROR" field.
// A null prefs selects the Fahrenheit pair.
PLUGIN_EXPORT uint32_t GetResult(void *instance, const DisplayPrefs *prefs, uint32_t output) {
    return daycast::GetResult(instance, prefs, output);
}

PLUGIN_EXPORT uint32_t Update(void *instance, uint32_t cancelSem) {
    return daycast::Update(instance, cancelSem);
}
