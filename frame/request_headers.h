// The request headers every instance sends with its downloads.
#pragma once

#include <cstdint>

constexpr char kAcceptDocuments[] = "text/plain, text/html, text/xml, application/xml";
constexpr char kAcceptText[] = "text/plain, text/html";
constexpr char kAcceptJson[] = "application/json";

// A new header list with "User-Agent", "Accept" (accept) and "Connection",
// in that order; FIELD_LIST_NONE when the list cannot be created, and the
// downloads then go out without them.
[[nodiscard]] uint32_t CreateRequestHeaders(const char *accept);

// The same list with userAgent in place of the frame's own, for the
// services whose terms ask a client to name itself.
[[nodiscard]] uint32_t CreateNamedRequestHeaders(const char *accept, const char *userAgent);

// Destroys the list unless it is FIELD_LIST_NONE.
void DestroyRequestHeaders(uint32_t headers);
