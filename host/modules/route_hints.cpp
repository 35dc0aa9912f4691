/*
 * Explains in one line which server or proxy a module's requests pass through when the environment
 * or the configuration redirects them. RouteHint joins up to two parts, the host override and the
 * proxy, and asks ProxyVariable for the latter when the configuration names none.
 */
#include "route_hints.h"

#include <cstdlib>
#include <cstring>

#include "sanitize.h"
#include "translation.h"

namespace {

// The variable libcurl takes the proxy from for scheme, as it looks for
// them; nullptr when none is set.
const char *ProxyVariable(bool https) {
    // HTTP_PROXY in capitals is left out on purpose: libcurl ignores it, as a CGI server sets that
    // name from a request header.
    static const char *const kHttp[] = {"http_proxy", "all_proxy", "ALL_PROXY"};
    static const char *const kHttps[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
    for (const char *name : https ? std::vector<const char *>(std::begin(kHttps), std::end(kHttps))
                                  : std::vector<const char *>(std::begin(kHttp), std::end(kHttp))) {
        const char *value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return name;
    }
    return nullptr;
}

} // namespace

std::string RouteHint(const KnownModule &module, const NetworkConfig &network) {
    const char *override = std::getenv(module.hostVariable);
    // An empty override counts as none, which also keeps meteocast on HTTPS below.
    bool overridden = override != nullptr && *override != '\0';
    std::string hint;
    if (overridden)
        hint = Printed(HostText("%s=%s sends %s to that server instead of its service"), module.hostVariable,
                       CleanText(override, Controls::ToSpace).c_str(), module.name);
    // meteocast's own service speaks HTTPS; an override is asked over HTTP
    bool https = std::strcmp(module.name, "meteocast") == 0 && !overridden;
    // The configured proxy goes before the environment. For meteocast without an override
    // https_proxy is looked at first, with one http_proxy.
    std::string proxy;
    if (network.proxyGiven && !network.proxy.empty())
        proxy = Printed(HostText("through the proxy %s ([network] proxy)"), network.proxy.c_str());
    else if (const char *variable = ProxyVariable(https))
        proxy = Printed(HostText("through the proxy %s (%s)"), CleanText(std::getenv(variable), Controls::ToSpace).c_str(),
                        variable);
    if (proxy.empty())
        return hint;
    return hint.empty() ? Printed(HostText("%s asks %s"), module.name, proxy.c_str()) : hint + ", " + proxy;
}
