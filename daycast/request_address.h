// The address of a forecast document: the service's host, the path and
// the query key, then the query text as a URL query component.
//
// DAYCAST_HOST, when set in the process's environment, replaces the host
// "api.wunderground.com" (for a mirror or a local test server, such as
// "127.0.0.1:8080"); a value that is not a plain host and port is ignored.
#pragma once

#include <cstdint>

namespace daycast {

constexpr char kServiceHost[] = "api.wunderground.com";
constexpr char kServiceHome[] = "http://www.wunderground.com/";
constexpr char kHostOverrideVariable[] = "DAYCAST_HOST";

constexpr uint32_t kPrefixSize = 320;

// "http://" host "/auto/wui/geo/ForecastXML/index.xml?query=", with
// kServiceHost unless host is usable.
void MakeAddressPrefix(char *prefix, const char *host);

// The prefix for the host that the environment chooses.
void MakeAddressPrefixFromEnvironment(char *prefix);

// prefix, then query percent-encoded: ASCII letters, digits and "-._~"
// stay, every other byte becomes "%XX" (upper-case hex). 0 when the whole
// address does not fit in size bytes (url is then the empty text), else 1.
[[nodiscard]] uint32_t ComposeAddress(char *url, uint32_t size, const char *prefix, const char *query);

} // namespace daycast
