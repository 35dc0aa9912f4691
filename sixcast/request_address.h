// The address of a forecast document: the service's host, the path and
// the query key, then the location id.
//
// SIXCAST_HOST, when set in the process's environment, replaces the host
// "rp5.ru" (for a mirror or a local test server, such as
// "127.0.0.1:8080"). It may hold only a name or address and an optional
// port; any other value is ignored, so it can never change the path.
#pragma once

#include <cstdint>

namespace sixcast {

constexpr char kServiceHost[] = "rp5.ru";
constexpr char kServiceHome[] = "http://rp5.ru/";
constexpr char kHostOverrideVariable[] = "SIXCAST_HOST";

constexpr uint32_t kPrefixSize = 288;

// "http://" host "/xml.php?id=", with kServiceHost unless host is usable.
void MakeRequestPrefix(char *prefix, const char *host);

// The prefix for the host that the environment chooses.
void MakeRequestPrefixFromEnvironment(char *prefix);

} // namespace sixcast
