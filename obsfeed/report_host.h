// Where the reports come from: the weather service's file server, or the
// host named by the environment variable OBSFEED_HOST (for a local test
// server, such as "127.0.0.1:8080").
#pragma once

#include <cstddef>

namespace obsfeed {

constexpr char kReportHost[] = "tgftp.nws.noaa.gov";
constexpr char kHostOverrideVariable[] = "OBSFEED_HOST";
constexpr std::size_t kMaxHostOverride = 255; // characters

// True when text is usable as the host part of the report address: 1 to
// 255 letters, digits and ".-:[]" (a name or address, an optional port),
// so it can never change the path of the address.
[[nodiscard]] bool IsReportHost(const char *text);

// OBSFEED_HOST when it is set and IsReportHost, else kReportHost.
const char *ReportHost();

} // namespace obsfeed
