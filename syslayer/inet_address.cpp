// IPv4 addresses: dotted text, host names.
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include "syslayer.h"

uint32_t SysInetAddr(const char *text, uint32_t *address) {
    in_addr_t value = inet_addr(text);
    *address = value;
    return value == INADDR_NONE ? 0 : 1;
}

char *SysInetNtoa(char *buffer, uint32_t size, const uint32_t *address) {
    if (buffer == nullptr || size == 0)
        return buffer;
    // A buffer of our own per call: no text shared between threads.
    char text[INET_ADDRSTRLEN] = "";
    in_addr value{};
    value.s_addr = *address;
    inet_ntop(AF_INET, &value, text, sizeof text);
    std::size_t length = std::strlen(text);
    if (length > size - 1)
        length = size - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    buffer[size - 1] = '\0';
    return buffer;
}

uint32_t SysResolveHost(const char *host, uint32_t *address) {
    if (host == nullptr || address == nullptr)
        return 0;
    addrinfo hints{};
    // Only IPv4 fits the 32-bit result. Naming the stream type keeps getaddrinfo from listing an
    // address once per socket type.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
        return 0;
    uint32_t result = 0;
    for (const addrinfo *entry = found; entry != nullptr; entry = entry->ai_next)
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            // Copied into a real sockaddr_in instead of being read through a cast pointer.
            sockaddr_in first{};
            std::memcpy(&first, entry->ai_addr, sizeof first);
            *address = first.sin_addr.s_addr;
            result = 1;
            break;
        }
    // The break above also leads here, so the list is freed whether or not an address was found.
    // Without one, *address stays unchanged.
    freeaddrinfo(found);
    return result;
}
