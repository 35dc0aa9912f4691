#include "request_address.h"

#include <cstdlib>

#include "text.h"

namespace sixcast {

static_assert(kPrefixSize > sizeof "http://" + kMaxHostOverride + sizeof "/xml.php?id=");

bool IsServiceHost(const char *host) {
    if (host == nullptr || *host == '\0')
        return false;
    uint32_t length = 0;
    for (const char *c = host; *c != '\0'; ++c, ++length) {
        bool allowed = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                       *c == '.' || *c == '-' || *c == ':' || *c == '[' || *c == ']';
        if (!allowed || length == kMaxHostOverride)
            return false;
    }
    return true;
}

void MakeRequestPrefix(char *prefix, const char *host) {
    TextFormat(prefix, kPrefixSize, "http://%s/xml.php?id=", IsServiceHost(host) ? host : kServiceHost);
}

void MakeRequestPrefixFromEnvironment(char *prefix) {
    MakeRequestPrefix(prefix, std::getenv(kHostOverrideVariable));
}

} // namespace sixcast
