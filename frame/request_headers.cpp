/*
 * Creates and destroys the ecshttp header list for downloads, with FIELD_LIST_NONE standing for no
 * list.
 */
#include "request_headers.h"

#include "ecshttp.h"

uint32_t CreateRequestHeaders(const char *accept) {
    return CreateNamedRequestHeaders(accept, "eComStation");
}

uint32_t CreateNamedRequestHeaders(const char *accept, const char *userAgent) {
    uint32_t headers = FIELD_LIST_NONE;
    if (HTTPClntReqFldCreate(&headers) != 0)
        return FIELD_LIST_NONE;
    HTTPClntReqFldSet(headers, "User-Agent", userAgent, FIELD_SET_REPLACE);
    HTTPClntReqFldSet(headers, "Accept", accept, FIELD_SET_REPLACE);
    // Asks the server to close the connection after its reply instead of keeping it open.
    HTTPClntReqFldSet(headers, "Connection", "close", FIELD_SET_REPLACE);
    return headers;
}

void DestroyRequestHeaders(uint32_t headers) {
    // Lets callers pass on the result of a failed creation unchecked.
    if (headers != FIELD_LIST_NONE)
        HTTPClntReqFldDestroy(headers);
}
