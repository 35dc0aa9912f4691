// The process-wide proxy that every new connection takes.
#pragma once

#include <curl/curl.h>

namespace ecshttp {

// Sets the proxy chosen with HTTPClntSetProxy on easy; with none chosen
// libcurl reads http_proxy, https_proxy and no_proxy itself. False when
// libcurl refuses it.
bool ApplyProxy(CURL *easy);

} // namespace ecshttp
