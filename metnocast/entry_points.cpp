// The exported entry points of metnocast.so; each forwards to lifecycle.cpp and results.cpp.
// The reader catches everything itself; the guards here keep any exception
// at the boundary all the same.
#include "metnocast.h"
#include "export.h"

PLUGIN_EXPORT void InitModule(const HostServices *host) {
    metnocast::InitModule(host);
}

PLUGIN_EXPORT void DoneModule(void) {
    metnocast::DoneModule();
}

PLUGIN_EXPORT const PluginInfo *GetInfo(void) {
    return metnocast::GetInfo();
}

PLUGIN_EXPORT uint32_t Init(uint32_t settings, void *instance) {
    try {
        return metnocast::Init(settings, instance);
    } catch (...) {
        return INIT_NO_RESOURCE;
    }
}

PLUGIN_EXPORT void Done(void *instance) {
    metnocast::Done(instance);
}

PLUGIN_EXPORT uint32_t Store(void *instance, uint32_t settings) {
    return metnocast::Store(instance, settings);
}

PLUGIN_EXPORT uint32_t GetResult(void *instance, const DisplayPrefs *prefs, uint32_t output) {
    return metnocast::GetResult(instance, prefs, output);
}

PLUGIN_EXPORT uint32_t Update(void *instance, uint32_t cancelSem) {
    try {
        return metnocast::Update(instance, cancelSem);
    } catch (...) {
        return 1; // whatever the download left is what the instance shows
    }
}
