/*
 * Keeps the text in a fixed per-thread array, so threads never see each other's host and
 * CopyLastHost needs neither lock nor allocation.
 */
#include "last_host.h"

#include <cstring>

namespace ecshttp {

namespace {

constexpr std::size_t kHostRoom = 262; // a DNS name (253), ':' and a port
thread_local char tLastHost[kHostRoom] = "";

} // namespace

void NoteLastHost(const std::string &host, const std::string &port) {
    std::string text = port.empty() ? host : host + ":" + port;
    std::size_t length = text.size() < kHostRoom - 1 ? text.size() : kHostRoom - 1;
    std::memcpy(tLastHost, text.data(), length);
    tLastHost[length] = '\0';
}

void CopyLastHost(char *buffer, uint32_t size) {
    if (buffer == nullptr || size == 0)
        return;
    // One byte stays free for the NUL: size 5 turns "example.org" into "exam".
    std::size_t length = strnlen(tLastHost, size - 1);
    std::memcpy(buffer, tLastHost, length);
    buffer[length] = '\0';
}

} // namespace ecshttp
