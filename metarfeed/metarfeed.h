// What metarfeed does in each entry point of the host contract. The
// exported entry points (entry_points.cpp) forward here; tests call these
// directly. None of them lets an exception out.
#pragma once

#include <cstdint>

#include "plugin.h"

namespace metarfeed {

constexpr char kServiceHost[] = "aviationweather.gov";
constexpr char kServiceHome[] = "https://aviationweather.gov/";
constexpr char kHostOverrideVariable[] = "METARFEED_HOST";
constexpr char kMetarQuery[] = "/api/data/metar?ids=";
constexpr char kUserAgent[] = "infohost-metarfeed/0.1.1";
// The service asks for no more than one request a minute: the module's
// instances together, and a retry's new instance too, keep to that.
constexpr uint32_t kLeastRequestGapMs = 60000;
// Four reports are some four KiB; a server sending more is not the service.
constexpr uint32_t kReplyLimit = 64 * 1024;

const PluginInfo *GetInfo();
void InitModule(const HostServices *host);
void DoneModule();
uint32_t Init(uint32_t settings, void *instance);
void Done(void *instance);
uint32_t Store(void *instance, uint32_t settings);
// Each station's fields, the stations separated by a field "-"; or
// "ERROR"; or nothing before the first reply.
uint32_t GetResult(void *instance, const DisplayPrefs *prefs, uint32_t output);
// Downloads the reports of every station in one request once an hour has
// passed since the instance's last download and a minute since the
// module's last request (HTTPS from the service, or plain HTTP from
// METARFEED_HOST); 1 when it asked the server.
uint32_t Update(void *instance, uint32_t cancelSem);

} // namespace metarfeed
