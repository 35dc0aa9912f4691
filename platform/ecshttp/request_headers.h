// The request header list that libcurl sends for a field list.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <vector>

#include "field_list.h"

namespace ecshttp {

// Builds *headers (owned by the caller, curl_slist_free_all) from fields,
// in their order. libcurl's own "Accept: */*" is suppressed when the fields
// have no Accept, so the server sees Host and exactly the fields given.
// HTTP_INTERNAL for a key that is not a header name or a value with a line
// break (which would smuggle in a header), HTTP_NO_MEMORY when out of memory.
[[nodiscard]] uint32_t BuildRequestHeaders(const std::vector<Field> &fields, curl_slist **headers);

} // namespace ecshttp
