#include "request_address.h"

#include "service_host.h"
#include "text.h"

namespace sixcast {

static_assert(kPrefixSize > sizeof "http://" + kMaxServiceHost + sizeof "/xml.php?id=");

void MakeRequestPrefix(char *prefix, const char *host) {
    TextFormat(prefix, kPrefixSize, "http://%s/xml.php?id=", IsServiceHost(host) ? host : kServiceHost);
}

void MakeRequestPrefixFromEnvironment(char *prefix) {
    MakeRequestPrefix(prefix, ServiceHost(kHostOverrideVariable, kServiceHost));
}

} // namespace sixcast
