/*
 * Checks host names given as overrides and composes service addresses from them. An override that
 * fails IsServiceHost is passed over silently in favour of the service's own host.
 */
#include "service_host.h"

#include <cstdlib>

#include "text.h"

bool IsServiceHost(const char *text) {
    if (text == nullptr || *text == '\0')
        return false;
    std::size_t length = 0;
    for (const char *c = text; *c != '\0'; ++c, ++length) {
        bool allowed = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                       *c == '.' || *c == '-' || *c == ':' || *c == '[' || *c == ']';
        // length counts the characters already accepted, so the 255th still passes and the 256th
        // is refused.
        if (!allowed || length == kMaxServiceHost)
            return false;
    }
    return true;
}

const char *ServiceHost(const char *variable, const char *serviceHost) {
    const char *named = std::getenv(variable);
    // getenv gives nullptr for an unset variable, which IsServiceHost refuses.
    return IsServiceHost(named) ? named : serviceHost;
}

void FormatSecureServiceAddress(char *out, std::size_t size, const char *variable, const char *serviceHost,
                                const char *rest) {
    // With nullptr as the fallback, a non-null result means a usable override, which decides
    // between http and https.
    const char *override = ServiceHost(variable, nullptr);
    if (override != nullptr)
        TextFormat(out, size, "http://%s%s", override, rest);
    else
        TextFormat(out, size, "https://%s%s", serviceHost, rest);
}

void FormatServiceAddress(char *out, std::size_t size, const char *host, const char *serviceHost, const char *rest) {
    TextFormat(out, size, "http://%s%s", IsServiceHost(host) ? host : serviceHost, rest);
}
