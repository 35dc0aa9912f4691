// The process-wide settings that every new connection takes: its
// time-outs and its proxy, one record read whole at each open.
#pragma once

#include <cstdint>
#include <string>

namespace ecshttp {

struct ConnectionSettings {
    uint32_t connectMs;  // until the connection (and TLS) is up
    uint32_t stallMs;    // longest time without a byte from the server
    uint32_t deadlineMs; // longest time for the whole download
    std::string proxy;   // empty: libcurl reads http_proxy, https_proxy and no_proxy
};

// A copy of the current settings. May throw std::bad_alloc.
ConnectionSettings CurrentSettings();

} // namespace ecshttp
