// What alertfeed does in each entry point of the host contract. The
// module's exported entry points forward here; tests call these directly.
// None of them lets an exception out.
#pragma once

#include <cstdint>

#include "plugin.h"

namespace alertfeed {

// The bytes a reply file may reach: a point's alerts are a few KiB, a busy
// country's feed (hundreds of warnings, each in two languages) can pass a
// MiB.
constexpr uint32_t kReplyLimit = 4 * 1024 * 1024;

const PluginInfo *GetInfo();
void InitModule(const HostServices *host);
void DoneModule();
uint32_t Init(uint32_t settings, void *instance);
void Done(void *instance);
uint32_t Store(void *instance, uint32_t settings);
uint32_t GetResult(void *instance, const DisplayPrefs *prefs, uint32_t output);
uint32_t Update(void *instance, uint32_t cancelSem);

} // namespace alertfeed
