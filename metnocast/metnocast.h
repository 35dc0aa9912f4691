// What metnocast does in each entry point of the host contract. The
// exported entry points (entry_points.cpp) forward here; tests call these
// directly. None of them lets an exception out.
#pragma once

#include <cstdint>

#include "plugin.h"

namespace metnocast {

constexpr char kServiceHost[] = "api.met.no";
constexpr char kServiceHome[] = "https://api.met.no/weatherapi/locationforecast/2.0/documentation";
constexpr char kHostOverrideVariable[] = "METNOCAST_HOST";
constexpr char kForecastQuery[] = "/weatherapi/locationforecast/2.0/compact?lat=";
// The compact forecast of ten days is some 40 KiB.
constexpr uint32_t kReplyLimit = 512 * 1024;

const PluginInfo *GetInfo();
void InitModule(const HostServices *host);
void DoneModule();
uint32_t Init(uint32_t settings, void *instance);
void Done(void *instance);
uint32_t Store(void *instance, uint32_t settings);
// The weather now, then each hour and each day after a field "-"; or
// "ERROR"; or nothing before the first reply.
uint32_t GetResult(void *instance, const DisplayPrefs *prefs, uint32_t output);
// Downloads the forecast once an hour has passed since the last download
// and the last reply has expired (its Expires against its Date), with
// If-Modified-Since while the instance holds a forecast; a 304 keeps it.
uint32_t Update(void *instance, uint32_t cancelSem);

} // namespace metnocast
