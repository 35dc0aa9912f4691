/*
 * Settles which host the station reports are downloaded from.
 */
#include "report_host.h"

#include "service_host.h"

namespace obsfeed {

const char *ReportHost() {
    return ServiceHost(kHostOverrideVariable, kReportHost);
}

} // namespace obsfeed
