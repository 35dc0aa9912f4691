// What ecbrates does in each entry point of the host contract. The
// exported entry points (entry_points.cpp) forward here; tests call these
// directly. None of them lets an exception out.
#pragma once

#include <cstdint>

#include "ecb_instance.h"
#include "plugin.h"

namespace ecbrates {

constexpr char kServiceHost[] = "www.ecb.europa.eu";
constexpr char kServiceHome[] = "https://www.ecb.europa.eu/stats/policy_and_exchange_rates/euro_reference_exchange_rates/";
constexpr char kHostOverrideVariable[] = "ECBRATES_HOST";
constexpr char kRatesPath[] = "/stats/eurofxref/eurofxref-daily.xml";
constexpr char kUserAgent[] = "infohost-ecbrates/0.1.1";
// The daily document is under two KiB; a server sending more is not the bank.
constexpr uint32_t kReplyLimit = 64 * 1024;

const PluginInfo *GetInfo();
void InitModule(const HostServices *host);
void DoneModule();
uint32_t Init(uint32_t settings, void *instance);
void Done(void *instance);
uint32_t Store(void *instance, uint32_t settings);
uint32_t GetResult(void *instance, uint32_t output);
// Downloads the rates once an hour has passed since the last download
// (HTTPS from the bank, or plain HTTP from ECBRATES_HOST); 1 when it asked
// the server.
uint32_t Update(void *instance, uint32_t cancelSem);

} // namespace ecbrates
