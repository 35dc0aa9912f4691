// Marks the calls of tcpip32.h for export from libtcpip32; everything else
// in the library is hidden (the build sets hidden visibility).
#pragma once

#define TCPIP32_EXPORT __attribute__((visibility("default")))
