#include "report_reader.h"

#include <cstddef>
#include <cstring>

#include "ecshttp.h"
#include "temperature_pair.h"

namespace obsfeed {

namespace {

// Labels are compared case-sensitively at the start of the line; none
// holds a line feed, so the test never runs into the next line.
bool StartsWith(const char *line, const char *label) {
    return std::strncmp(line, label, std::strlen(label)) == 0;
}

// The flag that ends some lines (":0" or ":1") is not part of the value;
// a line of three characters or fewer keeps its last two.
std::size_t WithoutFlag(const char *line, std::size_t length) {
    if (length > 3 && line[length - 2] == ':' && (line[length - 1] == '0' || line[length - 1] == '1'))
        return length - 2;
    return length;
}

// 1 when the line is a temperature pair and went into the integers.
uint32_t ReadTemperatureLine(ObsInstance *station, const char *line) {
    static constexpr char kTemperature[] = "Temperature:";
    static constexpr char kWindchill[] = "Windchill:";
    static constexpr char kDewPoint[] = "Dew Point:";
    if (StartsWith(line, kTemperature))
        return ParseTemperaturePair(line + sizeof kTemperature - 1, &station->temperatureF,
                                    &station->temperatureC);
    if (StartsWith(line, kWindchill))
        return ParseTemperaturePair(line + sizeof kWindchill - 1, &station->windchillF,
                                    &station->windchillC);
    if (StartsWith(line, kDewPoint))
        return ParseTemperaturePair(line + sizeof kDewPoint - 1, &station->dewPointF,
                                    &station->dewPointC);
    return 0;
}

void ReadReportLine(ObsInstance *station, const char *line, std::size_t length) {
    if (StartsWith(line, "ob:") || StartsWith(line, "cycle:"))
        return; // the raw observation and the report cycle are not shown
    length = WithoutFlag(line, length);
    if (ReadTemperatureLine(station, line) == 0)
        // A line the field list refuses (no colon, empty) is dropped there.
        HTTPClntReqFldSetString(station->results, line, static_cast<uint32_t>(length),
                                FIELD_SET_REPLACE);
}

} // namespace

void ReadDecodedReport(ObsInstance *station, char *body) {
    char *lineFeed = std::strchr(body, '\n');
    if (lineFeed == nullptr)
        return;

    // The time line reads "Dec 21, 2025 - 06:53 PM EST / 2025.12.21 2353 UTC";
    // the "/" is looked for beyond the line too, and one at the very start
    // gives no time.
    char *timeLine = lineFeed + 1;
    char *rest = timeLine;
    char *slash = std::strchr(timeLine, '/');
    if (slash != nullptr && slash != timeLine) {
        *slash = '\0';
        HTTPClntReqFldSet(station->results, "Updated", timeLine, FIELD_SET_REPLACE);
        rest = slash + 1;
    }

    lineFeed = std::strchr(rest, '\n');
    if (lineFeed == nullptr)
        return;
    for (char *line = lineFeed + 1;; line = lineFeed + 1) {
        lineFeed = std::strchr(line, '\n');
        std::size_t length = lineFeed != nullptr ? static_cast<std::size_t>(lineFeed - line) : std::strlen(line);
        ReadReportLine(station, line, length);
        if (lineFeed == nullptr)
            return;
    }
}

} // namespace obsfeed
