/*
 * Holds one proxy URL under a mutex; HTTPClntSetProxy replaces it, and ApplyProxy copies it out
 * before calling libcurl.
 */
#include "proxy.h"

#include <mutex>
#include <string>

#include "api_export.h"
#include "ecshttp.h"

namespace ecshttp {

namespace {
std::mutex proxyLock;
std::string proxyUrl; // empty: the environment's
} // namespace

bool ApplyProxy(CURL *easy) {
    std::string url;
    {
        std::lock_guard<std::mutex> lock(proxyLock);
        url = proxyUrl;
    }
    // CURLOPT_PROXY with "" would switch off the environment's proxies too, so the option stays
    // unset.
    if (url.empty())
        return true;
    return curl_easy_setopt(easy, CURLOPT_PROXY, url.c_str()) == CURLE_OK; // libcurl keeps a copy
}

} // namespace ecshttp

ECSHTTP_API uint32_t HTTPClntSetProxy(const char *url) {
    std::lock_guard<std::mutex> lock(ecshttp::proxyLock);
    try {
        ecshttp::proxyUrl = url != nullptr ? url : "";
    } catch (...) {
        return HTTP_NO_MEMORY;
    }
    return HTTP_OK;
}
