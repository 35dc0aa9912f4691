/*
 * Builds a forecast address in two stages: a prefix of scheme, host and path, then ComposeAddress,
 * which copies that prefix and appends the encoded query.
 */
#include "request_address.h"

#include <cstring>

#include "query_value.h"
#include "service_host.h"
#include "text.h"

namespace daycast {

namespace {

constexpr char kPath[] = "/auto/wui/geo/ForecastXML/index.xml?query=";

static_assert(kPrefixSize > sizeof "http://" + kMaxServiceHost + sizeof kPath);

} // namespace

// The caller's buffer must hold kPrefixSize bytes; no size is passed.
void MakeAddressPrefix(char *prefix, const char *host) {
    FormatServiceAddress(prefix, kPrefixSize, host, kServiceHost, kPath);
}

void MakeAddressPrefixFromEnvironment(char *prefix) {
    MakeAddressPrefix(prefix, ServiceHost(kHostOverrideVariable, kServiceHost));
}

uint32_t ComposeAddress(char *url, uint32_t size, const char *prefix, const char *query) {
    if (size == 0)
        return 0;
    // A shorter copy means the prefix was cut, so no query is appended to it.
    if (TextCopy(url, size, prefix) != std::strlen(prefix)) {
        url[0] = '\0';
        return 0;
    }
    return AppendQueryValue(url, size, query) ? 1 : 0;
}

} // namespace daycast
