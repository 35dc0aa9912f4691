// Where the reports come from: the weather service's file server, or the
// host named by the environment variable OBSFEED_HOST (for a local test
// server, such as "127.0.0.1:8080").
#pragma once

namespace obsfeed {

constexpr char kReportHost[] = "tgftp.nws.noaa.gov";
constexpr char kHostOverrideVariable[] = "OBSFEED_HOST";

// OBSFEED_HOST when it is a usable host, else kReportHost.
const char *ReportHost();

} // namespace obsfeed
