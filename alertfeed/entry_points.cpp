// The exported entry points of alertfeed.so; each forwards to the module's
// own implementation in alert_plugin.cpp and results.cpp. The readers are
// the only code that can throw (nlohmann-json allocates), and they catch
// everything themselves; the guards here keep any exception at the
// boundary all the same.
#include "export.h"
#include "alert_plugin.h"

PLUGIN_EXPORT void InitModule(const HostServices *host) {
    alertfeed::InitModule(host);
}

PLUGIN_EXPORT void DoneModule(void) {
    alertfeed::DoneModule();
}

PLUGIN_EXPORT const PluginInfo *GetInfo(void) {
    return alertfeed::GetInfo();
}

PLUGIN_EXPORT uint32_t Init(uint32_t settings, void *instance) {
    try {
        return alertfeed::Init(settings, instance);
    } catch (...) {
        return INIT_NO_RESOURCE;
    }
}

PLUGIN_EXPORT void Done(void *instance) {
    alertfeed::Done(instance);
}

PLUGIN_EXPORT uint32_t Store(void *instance, uint32_t settings) {
    return alertfeed::Store(instance, settings);
}

PLUGIN_EXPORT uint32_t GetResult(void *instance, const DisplayPrefs *prefs, uint32_t output) {
    return alertfeed::GetResult(instance, prefs, output);
}

PLUGIN_EXPORT uint32_t Update(void *instance, uint32_t cancelSem) {
    try {
        return alertfeed::Update(instance, cancelSem);
    } catch (...) {
        return 1; // whatever the download left is what the instance shows
    }
}
