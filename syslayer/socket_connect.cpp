// Non-blocking connections and select.
#include <cerrno>

#include <sys/select.h>
#include <sys/socket.h>

#include "socket_address.h"
#include "socket_options.h"
#include "syslayer.h"
#include "tcpip32.h"

namespace {

// The zero time-out of a connection check: select only polls.
const timeval kNoWait = {0, 0};

} // namespace

// SYS_OK means connected at once and SYS_PENDING that SysSockConnectCheck must follow; in both
// cases the caller owns the descriptor. After any other result *socket is negative and there is
// nothing to close.
uint32_t SysSockConnect(int32_t *socket, const uint32_t *address, uint16_t port) {
    *socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (*socket < 0)
        return SYS_NO_SOCKET;
    // Must come before connect, which would otherwise block until the connection is made or fails.
    syslayer::SetNonBlocking(*socket, 1);
    sockaddr_in peer = syslayer::SocketAddress(*address, port);
    int error;
    do {
        if (connect(*socket, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) == 0)
            return SYS_OK;
        error = sock_errno();
    } while (error == SOCEINTR);
    if (error == SOCEINPROGRESS)
        return SYS_PENDING;
    soclose(*socket);
    *socket = -1;
    return syslayer::ConnectFailure(error);
}

uint32_t SysSockConnectCheck(const int32_t *socket) {
    const int s = *socket;
    // FD_SET on a descriptor outside this range would write outside the set.
    if (s < 0 || s >= FD_SETSIZE)
        return SYS_SOCKET_ERROR; // a descriptor the sets cannot hold
    fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_SET(s, &readable);
    // A finished attempt makes the socket writable and a failed one may make it readable too, so
    // readiness alone does not mean success; SO_ERROR below decides.
    FD_SET(s, &writable);
    // A copy, because select may change the time-out it is given.
    timeval wait = kNoWait;
    int ready = select(s + 1, &readable, &writable, nullptr, &wait);
    if (ready < 0)
        return SYS_SOCKET_ERROR;
    if (ready == 0 || (!FD_ISSET(s, &readable) && !FD_ISSET(s, &writable)))
        return SYS_PENDING;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return SYS_SOCKET_ERROR;
    // Reading SO_ERROR also clears it, so a later check would not see the same error again.
    return error == 0 ? SYS_OK : syslayer::ConnectFailure(sock_errno_of(error));
}

uint32_t SysSelect(fd_set *readSet, fd_set *writeSet, fd_set *errorSet, uint32_t timeout) {
    // Splits milliseconds into seconds and microseconds: 2500 gives 2 and 500000.
    timeval limit{static_cast<time_t>(timeout / 1000), static_cast<suseconds_t>((timeout % 1000) * 1000)};
    // A null time-out makes select wait without limit.
    timeval *wait = timeout == kSysForever ? nullptr : &limit;
    int ready = select(FD_SETSIZE, readSet, writeSet, errorSet, wait);
    if (ready < 0) {
        // No sleep without limit: a failing select would never return.
        if (timeout != kSysForever)
            SysSleep(timeout);
        return 0;
    }
    return ready > 0 ? 1 : 0;
}
