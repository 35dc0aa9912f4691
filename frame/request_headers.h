// The request headers every instance sends with its downloads, in a field
// list that Init creates and Done destroys.
#pragma once

#include <cstdint>

// Values of "Accept": the XML documents, and plain-text reports.
constexpr char kAcceptDocuments[] = "text/plain, text/html, text/xml, application/xml";
constexpr char kAcceptText[] = "text/plain, text/html";

// A new list with "User-Agent", "Accept" (accept) and "Connection", in this
// order; FIELD_LIST_NONE when no list can be made (downloads then go out
// without them).
[[nodiscard]] uint32_t CreateRequestHeaders(const char *accept);

// Destroys the list unless it is FIELD_LIST_NONE.
void DestroyRequestHeaders(uint32_t headers);
