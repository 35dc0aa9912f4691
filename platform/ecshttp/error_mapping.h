// Turns the outcome of a libcurl transfer into the client's result codes.
#pragma once

#include <curl/curl.h>

#include <cstdint>

namespace ecshttp {

// code: the transfer's result; osErrno: CURLINFO_OS_ERRNO (0 if none),
// which tells apart what libcurl reports under one code (a refused from an
// unreachable connect, say). CURLE_OK gives HTTP_COMPLETE. readingHead:
// the request was sent and no body byte has come yet.
[[nodiscard]] uint32_t MapTransferResult(CURLcode code, long osErrno, bool readingHead);

} // namespace ecshttp
