// A broken module for host tests: it lacks Update and the ordinal table,
// so a host must bind it by name and refuse it.
#include "export.h"
#include "plugin.h"

namespace {
const PluginInfo kInfo = {"broken", 16, "Broken", "", "No Update."};
}

PLUGIN_EXPORT const PluginInfo *GetInfo(void) { return &kInfo; }
PLUGIN_EXPORT uint32_t Init(uint32_t, void *) { return INIT_READY; }
PLUGIN_EXPORT void Done(void *) {}
PLUGIN_EXPORT uint32_t Store(void *, uint32_t) { return 0; }
PLUGIN_EXPORT uint32_t GetResult(void *, const DisplayPrefs *, uint32_t) { return 0; }
