// What daycast does in each entry point of the host contract. The module's
// exported entry points forward here; tests call these directly.
#pragma once

#include <cstdint>

#include "plugin.h"

namespace daycast {

constexpr char kQueryKey[] = "wundgr.query";
constexpr char kFallbackKey[] = "ICAO";

const PluginInfo *GetInfo();
void InitModule(const HostServices *host);
void DoneModule();
uint32_t Init(uint32_t settings, void *instance);
void Done(void *instance);
uint32_t Store(void *instance, uint32_t settings);
uint32_t GetResult(void *instance, const DisplayPrefs *prefs, uint32_t output);
uint32_t Update(void *instance, uint32_t cancelSem);

} // namespace daycast
