// The host of the calling thread's last request, for a caller that names
// it beside a failure ("Host not found: example.org").
#pragma once

#include <cstdint>
#include <string>

namespace ecshttp {

// Notes host (lower case) and port ("" when the address names none).
void NoteLastHost(const std::string &host, const std::string &port);

// "host" or "host:port" into buffer (cut to size); "" before any request.
void CopyLastHost(char *buffer, uint32_t size);

} // namespace ecshttp
