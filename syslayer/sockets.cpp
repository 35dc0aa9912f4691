// Listening, accepting and the socket's addresses.
#include <sys/socket.h>
#include <sys/types.h>

#include "socket_address.h"
#include "socket_options.h"
#include "syslayer.h"
#include "tcpip32.h"

using syslayer::ReadSocketAddress;
using syslayer::SetNonBlocking;
using syslayer::SetSocketFlag;

namespace {

// Lingering off, 0 seconds: a close returns at once.
const linger kNoLinger = {0, 0};

// Returns 0 for a null socket pointer or a failed query and then leaves *address alone. The
// address is in network byte order.
uint32_t AddressOf(const int32_t *socket, bool peer, uint32_t *address) {
    sockaddr_in record{};
    if (socket == nullptr || !ReadSocketAddress(*socket, peer, &record))
        return 0;
    *address = record.sin_addr.s_addr;
    return 1;
}

} // namespace

int32_t SysSockInit() { return sock_init(); }

int32_t SysSockClose(int32_t socket) {
    SetNonBlocking(socket, 0);
    return soclose(socket);
}

uint32_t SysSockListen(int32_t *socket, const uint32_t *address, uint16_t port, int32_t backlog) {
    // Port 0 is refused because bind would take it as a request for any free port.
    if (socket == nullptr || port == 0)
        return SYS_INVALID;
    *socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (*socket < 0)
        return SYS_NO_SOCKET;
    // Has to precede bind, which could otherwise refuse a port whose earlier connections are still
    // in TIME_WAIT.
    SetSocketFlag(*socket, SO_REUSEADDR, 1);
    // Without an address the socket listens on all local interfaces.
    sockaddr_in local = syslayer::SocketAddress(address != nullptr ? *address : INADDR_ANY, port);
    if (bind(*socket, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        soclose(*socket);
        return SYS_BIND_FAILED;
    }
    if (listen(*socket, backlog) != 0) {
        soclose(*socket);
        return SYS_NO_SOCKET;
    }
    return SYS_OK;
}

// Both parameters work in two directions. *socket brings the listening descriptor and returns the
// accepted one, so the caller must keep its own copy of the former, which stays open. *address
// brings the local address to insist on, or 0 for any, and returns the peer's.
uint32_t SysSockAccept(int32_t *socket, uint32_t *address) {
    const int32_t listening = *socket;
    int accepted = accept(listening, nullptr, nullptr);
    if (accepted < 0)
        return 0;
    *socket = accepted;
    if (address != nullptr && *address != 0) {
        sockaddr_in local{};
        if (!ReadSocketAddress(accepted, false, &local) || local.sin_addr.s_addr != *address) {
            soclose(accepted);
            *socket = listening; // never a closed descriptor in the caller's variable
            return 0;
        }
    }
    // This replaces the wanted local address, so the caller must set it again before the next
    // accept.
    if (address != nullptr)
        AddressOf(&accepted, true, address);
    setsockopt(accepted, SOL_SOCKET, SO_LINGER, &kNoLinger, sizeof kNoLinger);
    SetSocketFlag(accepted, SO_KEEPALIVE, 1);
    // Whether an accepted socket inherits this mode depends on the system, so it is set
    // explicitly.
    SetNonBlocking(accepted, 1);
    return 1;
}

uint32_t SysSockName(const int32_t *socket, uint32_t *address) { return AddressOf(socket, false, address); }

uint32_t SysPeerName(const int32_t *socket, uint32_t *address) { return AddressOf(socket, true, address); }

uint16_t SysSockPort(int32_t socket) {
    sockaddr_in local{};
    // In host byte order; 0 stands for a failed query or a socket that is not bound yet.
    return ReadSocketAddress(socket, false, &local) ? ntohs(local.sin_port) : 0;
}
