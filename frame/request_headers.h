// The request headers every instance sends with its downloads.
#pragma once

#include <cstdint>

constexpr char kAcceptDocuments[] = "text/plain, text/html, text/xml, application/xml";
constexpr char kAcceptText[] = "text/plain, text/html";
constexpr char kAcceptJson[] = "application/json";
constexpr char kAcceptGeoJson[] = "application/geo+json";
constexpr char kDefaultUserAgent[] = "eComStation";

// A new header list with "User-Agent", "Accept" (accept) and "Connection",
// in that order; FIELD_LIST_NONE when the list cannot be created, and the
// downloads then go out without them.
// userAgent replaces the default one, for a service that asks for the
// application and a contact (alertfeed, metnocast, ecbrates, metarfeed).
[[nodiscard]] uint32_t CreateRequestHeaders(const char *accept, const char *userAgent = kDefaultUserAgent);

// Destroys the list unless it is FIELD_LIST_NONE.
void DestroyRequestHeaders(uint32_t headers);
