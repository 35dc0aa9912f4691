// Receiving, sending and the socket's state. A call that would block, or
// that a signal interrupted, succeeds with a count of 0.
#include <sys/socket.h>
#include <sys/types.h>

#include "syslayer.h"
#include "tcpip32.h"

namespace {

bool NothingNow(int stackError) { return stackError == SOCEWOULDBLOCK || stackError == SOCEINTR; }

// os2_select on one socket, as a read entry or a write entry, time-out 0.
uint32_t ReadyNow(int32_t socket, bool write) {
    int entry = socket;
    return os2_select(&entry, write ? 0 : 1, write ? 1 : 0, 0, 0) > 0 ? 1 : 0;
}

} // namespace

uint32_t SysSockRecv(int32_t socket, void *buffer, uint32_t size, uint32_t *count) {
    ssize_t received = recv(socket, buffer, size, 0);
    if (received == 0)
        return 0; // the peer has closed the connection
    if (received < 0) {
        if (!NothingNow(sock_errno()))
            return 0;
        received = 0;
    }
    *count = static_cast<uint32_t>(received);
    return 1;
}

uint32_t SysSockSend(int32_t socket, const void *data, uint32_t length, uint32_t *count) {
    // No signal for a connection the peer has closed: the failure says it.
    ssize_t sent = send(socket, data, length, MSG_NOSIGNAL);
    if (sent < 0) {
        if (!NothingNow(sock_errno()))
            return 0;
        sent = 0;
    }
    *count = static_cast<uint32_t>(sent);
    return 1;
}

uint32_t SysSockReadable(int32_t socket) { return ReadyNow(socket, false); }

uint32_t SysSockWritable(int32_t socket) { return ReadyNow(socket, true); }

uint32_t SysSockAlive(int32_t socket) {
    char byte;
    // Never blocks, even on a blocking socket.
    ssize_t peeked = recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked > 0)
        return 1;
    if (peeked == 0)
        return 0;
    return sock_errno() == SOCEWOULDBLOCK ? 1 : 0;
}
