#include "version_text.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <pugixml.hpp>

namespace {

// libcurl's own version, of the library that libecshttp loads; infohost
// does not link libcurl, so that a run answered from the reply cache never
// maps it.
const curl_version_info_data *CurlVersion() {
    void *library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    auto version = reinterpret_cast<decltype(&curl_version_info)>(dlsym(library, "curl_version_info"));
    return version != nullptr ? version(CURLVERSION_NOW) : nullptr; // the library stays loaded
}

} // namespace

std::string VersionText(const char *version) {
    std::string out = std::string("infohost ") + version + '\n';
    const curl_version_info_data *curl = CurlVersion();
    out += std::string("libcurl ") + (curl != nullptr && curl->version != nullptr ? curl->version : "unknown");
    if (curl != nullptr && curl->ssl_version != nullptr)
        out += std::string(" (") + curl->ssl_version + ")";
    // pugixml has no run-time version call; the plug-ins' XML library is
    // built against this one.
    out += ", pugixml " + std::to_string(PUGIXML_VERSION / 1000) + "." + std::to_string(PUGIXML_VERSION / 10 % 100) +
           '\n';
    return out;
}
