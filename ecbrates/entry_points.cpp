// The exported entry points of ecbrates.so; each forwards to lifecycle.cpp.
// The reader catches everything itself; the guards here keep any exception
// at the boundary all the same.
#include "ecbrates.h"
#include "export.h"

PLUGIN_EXPORT void InitModule(const HostServices *host) {
    ecbrates::InitModule(host);
}

PLUGIN_EXPORT void DoneModule(void) {
    ecbrates::DoneModule();
}

PLUGIN_EXPORT const PluginInfo *GetInfo(void) {
    return ecbrates::GetInfo();
}

PLUGIN_EXPORT uint32_t Init(uint32_t settings, void *instance) {
    try {
        return ecbrates::Init(settings, instance);
    } catch (...) {
        return INIT_NO_RESOURCE;
    }
}

PLUGIN_EXPORT void Done(void *instance) {
    ecbrates::Done(instance);
}

PLUGIN_EXPORT uint32_t Store(void *instance, uint32_t settings) {
    return ecbrates::Store(instance, settings);
}

PLUGIN_EXPORT uint32_t GetResult(void *instance, const DisplayPrefs *, uint32_t output) {
    return ecbrates::GetResult(instance, output);
}

PLUGIN_EXPORT uint32_t Update(void *instance, uint32_t cancelSem) {
    try {
        return ecbrates::Update(instance, cancelSem);
    } catch (...) {
        return 1; // whatever the download left is what the instance shows
    }
}
