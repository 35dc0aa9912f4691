// The IPv4 socket address record of an address and a port.
#pragma once

#include <cstdint>

#include <netinet/in.h>

namespace syslayer {

// address in network byte order, port in host byte order.
sockaddr_in SocketAddress(uint32_t address, uint16_t port);
// getsockname (peer false) or getpeername (peer true); false on failure.
bool ReadSocketAddress(int socket, bool peer, sockaddr_in *out);

} // namespace syslayer
