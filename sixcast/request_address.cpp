/*
 * Builds the fixed front part of a request address, with the default host or one named in the
 * environment.
 */
#include "request_address.h"

#include "service_host.h"

namespace sixcast {

// Each sizeof also counts a terminator, so the bound is slightly generous.
static_assert(kPrefixSize > sizeof "http://" + kMaxServiceHost + sizeof "/xml.php?id=");

void MakeRequestPrefix(char *prefix, const char *host) {
    FormatServiceAddress(prefix, kPrefixSize, host, kServiceHost, "/xml.php?id=");
}

void MakeRequestPrefixFromEnvironment(char *prefix) {
    MakeRequestPrefix(prefix, ServiceHost(kHostOverrideVariable, kServiceHost));
}

} // namespace sixcast
