// Checks a URL before a connection is opened.
#pragma once

#include <cstdint>
#include <string>

namespace ecshttp {

// HTTP_OK for an http or https URL with a host and a usable port (host set
// to the host name, lower case); else HTTP_BAD_URL, HTTP_BAD_HOST,
// HTTP_BAD_PORT or HTTP_NO_MEMORY.
// *port, when given, gets the port the address names ("" for none).
[[nodiscard]] uint32_t CheckUrl(const char *url, std::string *host, std::string *port = nullptr);

// Names under the reserved top-level domain "invalid" never resolve; they
// are answered at once, without asking any name server.
[[nodiscard]] bool IsReservedInvalidName(const std::string &host);

} // namespace ecshttp
