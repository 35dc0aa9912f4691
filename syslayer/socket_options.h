// Socket steps that several operations share.
#pragma once

#include <cstdint>

namespace syslayer {

// FIONBIO: nonzero sets non-blocking mode. 0 on success.
int SetNonBlocking(int socket, int on);
// Sets an integer socket option at the socket level. 0 on success.
int SetSocketFlag(int socket, int option, int value);
// The stack's error number of a failed connection, as a layer code:
// 9 refused, 10 unreachable, 11 no buffers, 7 any other.
uint32_t ConnectFailure(int stackError);

} // namespace syslayer
