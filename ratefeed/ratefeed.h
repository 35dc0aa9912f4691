// What ratefeed's entry points do for one instance: the "cbr.list"
// setting, the hourly download of the daily rates document and the result
// list handed to the host. The exported entry points (entry_points.cpp) are
// thin wrappers over these.
#pragma once

#include <cstdint>

#include "rate_instance.h"
#include "plugin.h"

namespace ratefeed {

constexpr char kServiceHost[] = "www.cbr.ru";
constexpr char kServiceHome[] = "http://www.cbr.ru/";
constexpr char kHostOverrideVariable[] = "RATEFEED_HOST";
constexpr char kRatesPath[] = "/scripts/XML_daily_eng.asp";

// RATEFEED_HOST when it is a usable host, else kServiceHost.
const char *RatesHost();

// INIT_READY, INIT_NO_RESOURCE (no result list) or INIT_BAD_SETTINGS
// ("cbr.list" absent or empty).
[[nodiscard]] uint32_t Init(uint32_t settings, RateInstance *instance);
void Done(RateInstance *instance);
// Writes "cbr.list" back in its stored form; always 0.
uint32_t Store(RateInstance *instance, uint32_t settings);
// Appends the result list to output; 1 when the copy fails.
[[nodiscard]] uint32_t GetResult(RateInstance *instance, uint32_t output);
// Downloads http://<host>/scripts/XML_daily_eng.asp once an hour has passed
// since the last download (unsigned difference, so the counter may wrap);
// 1 when it asked the server.
[[nodiscard]] uint32_t Update(RateInstance *instance, uint32_t cancelSem, const char *host);

} // namespace ratefeed
