// What counts as a decoded report before the reader sees it: the station
// line's code in parentheses and the time line's UTC time.
#include <string>

#include <gtest/gtest.h>

#include "report_layout.h"

namespace {

// Feeds small bodies to obsfeed::HasDecodedReportLayout and compares its verdict with the one each
// row expects. Most rows join a good station line and a good time line, or spoil one of the two,
// so a failing row points at the condition that broke. The body is passed as a C string and
// printed when the verdict is wrong.
constexpr char kStation[] = "DENVER INTERNATIONAL AIRPORT, CO, United States (KDEN) 39-50N 104-39W 1640M\n";
// Ends in its own line feed, like the station line, so rows can join the two without a separator.
constexpr char kTime[] = "Dec 21, 2025 - 06:53 PM EST / 2025.12.21 2353 UTC\n";

struct LayoutCase {
    const char *name;
    std::string body;
    bool report;
};

const LayoutCase kCases[] = {
    {"Report", std::string(kStation) + kTime + "Wind: calm:0\n", true},
    {"TwoLinesWithCarriageReturns", "X (UUEE)\r\nDec 22 / 2026.12.22 0730 UTC\r\n", true},
    {"CaptivePortal", "<html><head><title>Hotel WiFi</title></head>\n<body>Please log in / accept</body></html>\n",
     false},
    {"NoCodeInParentheses", std::string("DENVER INTERNATIONAL AIRPORT KDEN\n") + kTime, false},
    {"CodeOfLowerCase", std::string("DENVER (kden)\n") + kTime, false},
    {"CodeOnTheTimeLine", std::string("DENVER\n(KDEN) ") + kTime, false},
    {"NoUtcTime", std::string(kStation) + "Dec 21, 2025 - 06:53 PM EST / later\n", false},
    {"UtcTimeCut", std::string(kStation) + "Dec 21, 2025 - 06:53 PM EST / 2025.12.21 23", false},
    {"UtcTimeOnALaterLine", std::string(kStation) + "Dec 21, 2025\n/ 2025.12.21 2353 UTC\n", false},
    {"TimeLineStartsWithSlash", std::string(kStation) + "/ 2025.12.21 2353 UTC\n", false},
    {"OneLine", kStation, false},
    {"Empty", "", false},
};

class ReportLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ReportLayout, IsTheDecodedReportsOnly) {
    EXPECT_EQ(obsfeed::HasDecodedReportLayout(GetParam().body.c_str()), GetParam().report) << GetParam().body;
}

// The row's name becomes part of the test's name, so it must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Bodies, ReportLayout, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

} // namespace
