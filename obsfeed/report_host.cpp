#include "report_host.h"

#include <cstdlib>

namespace obsfeed {

bool IsReportHost(const char *text) {
    if (text == nullptr || *text == '\0')
        return false;
    std::size_t length = 0;
    for (const char *c = text; *c != '\0'; ++c, ++length) {
        bool allowed = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                       *c == '.' || *c == '-' || *c == ':' || *c == '[' || *c == ']';
        if (!allowed || length == kMaxHostOverride)
            return false;
    }
    return true;
}

const char *ReportHost() {
    const char *named = std::getenv(kHostOverrideVariable);
    return IsReportHost(named) ? named : kReportHost;
}

} // namespace obsfeed
