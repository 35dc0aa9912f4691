/*
 * Small socket steps shared by the connecting and listening code. The setters return the system's
 * result, while ConnectFailure folds the stack's errors into the layer's codes.
 */
#include "socket_options.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include "syslayer.h"
#include "tcpip32.h"

namespace syslayer {

int SetNonBlocking(int socket, int on) {
    int value = on;
    return ioctl(socket, FIONBIO, &value);
}

int SetSocketFlag(int socket, int option, int value) {
    return setsockopt(socket, SOL_SOCKET, option, &value, sizeof value);
}

uint32_t ConnectFailure(int stackError) {
    switch (stackError) {
    case SOCECONNREFUSED:
        return SYS_REFUSED;
    case SOCENETUNREACH:
        return SYS_UNREACHABLE;
    case SOCENOBUFS:
        return SYS_NO_BUFFERS;
    // Errors without a code of their own end here.
    default:
        return SYS_SOCKET_ERROR;
    }
}

} // namespace syslayer
