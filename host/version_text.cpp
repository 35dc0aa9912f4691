#include "version_text.h"

#include <curl/curl.h>
#include <pugixml.hpp>

std::string VersionText(const char *version) {
    std::string out = std::string("infohost ") + version + '\n';
    const curl_version_info_data *curl = curl_version_info(CURLVERSION_NOW); // the library loaded now
    out += std::string("libcurl ") + (curl != nullptr && curl->version != nullptr ? curl->version : "unknown");
    if (curl != nullptr && curl->ssl_version != nullptr)
        out += std::string(" (") + curl->ssl_version + ")";
    // pugixml has no run-time version call; the plug-ins' XML library is
    // built against this one.
    out += ", pugixml " + std::to_string(PUGIXML_VERSION / 1000) + "." + std::to_string(PUGIXML_VERSION / 10 % 100) +
           '\n';
    return out;
}
