// Whether a reply has the decoded report's layout: the station line with
// its four-character code in parentheses, then the time line with the UTC
// time after its "/" ("Dec 21, 2025 - 06:53 PM EST / 2025.12.21 2353 UTC").
// A captive portal's page or a proxy's notice served with 200 has neither,
// and is not read as a report: the instance then shows nothing, as for any
// unreadable reply, and the host keeps the last values as stale.
#pragma once

namespace obsfeed {

// body: the terminated reply. Reads only its first two lines.
bool HasDecodedReportLayout(const char *body);

} // namespace obsfeed
