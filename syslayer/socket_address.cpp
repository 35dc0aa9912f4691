/*
 * Builds IPv4 address records for socket calls and reads them back from open sockets, for either
 * the socket's own end or its peer's.
 */
#include "socket_address.h"

#include <sys/socket.h>

namespace syslayer {

sockaddr_in SocketAddress(uint32_t address, uint16_t port) {
    sockaddr_in record{};
    record.sin_family = AF_INET;
    record.sin_port = htons(port);
    record.sin_addr.s_addr = address;
    return record;
}

bool ReadSocketAddress(int socket, bool peer, sockaddr_in *out) {
    sockaddr_in record{};
    socklen_t length = sizeof record;
    sockaddr *any = reinterpret_cast<sockaddr *>(&record);
    int rc = peer ? getpeername(socket, any, &length) : getsockname(socket, any, &length);
    // A socket of another address family fails as well, and *out is then left untouched.
    if (rc != 0 || record.sin_family != AF_INET)
        return false;
    *out = record;
    return true;
}

} // namespace syslayer
