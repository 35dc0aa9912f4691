#include "request_address.h"

#include <cstring>

#include "service_host.h"

namespace daycast {

namespace {

constexpr char kPath[] = "/auto/wui/geo/ForecastXML/index.xml?query=";

static_assert(kPrefixSize > sizeof "http://" + kMaxServiceHost + sizeof kPath);

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

void MakeAddressPrefix(char *prefix, const char *host) {
    FormatServiceAddress(prefix, kPrefixSize, host, kServiceHost, kPath);
}

void MakeAddressPrefixFromEnvironment(char *prefix) {
    MakeAddressPrefix(prefix, ServiceHost(kHostOverrideVariable, kServiceHost));
}

uint32_t ComposeAddress(char *url, uint32_t size, const char *prefix, const char *query) {
    static const char kHex[] = "0123456789ABCDEF";
    std::size_t length = std::strlen(prefix);
    if (size == 0)
        return 0;
    if (length >= size) {
        url[0] = '\0';
        return 0;
    }
    std::memcpy(url, prefix, length);
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(query); *c != '\0'; ++c) {
        std::size_t need = IsUnreserved(*c) ? 1 : 3;
        if (length + need >= size) {
            url[0] = '\0';
            return 0;
        }
        if (need == 1) {
            url[length++] = static_cast<char>(*c);
        } else {
            url[length++] = '%';
            url[length++] = kHex[*c >> 4];
            url[length++] = kHex[*c & 0x0F];
        }
    }
    url[length] = '\0';
    return 1;
}

} // namespace daycast
