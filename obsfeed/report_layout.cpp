/*
 * Judges a reply by the shape of its first two lines, before the reader changes the body. The
 * lines are not cut out or terminated; the helpers work on begin and end pointers within the body
 * instead. Both lines must pass.
 */
#include "report_layout.h"

#include <cstddef>
#include <cstring>

namespace obsfeed {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCodeCharacter(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z'); }

// [begin, end) holds "(XXXX)", a code of capitals and digits.
bool HasStationCode(const char *begin, const char *end) {
    // Tries each position, so an earlier bracket of another form does not hide the code. A line
    // under six characters never enters the loop.
    for (const char *at = begin; at + 6 <= end; ++at) {
        if (at[0] == '(' && at[5] == ')' && IsCodeCharacter(at[1]) && IsCodeCharacter(at[2]) &&
            IsCodeCharacter(at[3]) && IsCodeCharacter(at[4]))
            return true;
    }
    return false;
}

// text starts with "YYYY.MM.DD HHMM UTC".
bool IsUtcTime(const char *text, const char *end) {
    static constexpr char kForm[] = "dddd.dd.dd dddd UTC"; // d: a digit
    constexpr std::size_t kLength = sizeof kForm - 1;
    // The form is 19 characters long; checking this first keeps the loop within the line. Only the
    // shape counts, so "9999.99.99 9999 UTC" passes.
    if (static_cast<std::size_t>(end - text) < kLength)
        return false;
    for (std::size_t i = 0; i < kLength; ++i) {
        if (kForm[i] == 'd' ? !IsDigit(text[i]) : text[i] != kForm[i])
            return false;
    }
    return true;
}

// [begin, end) has a "/" followed, after blanks, by the UTC time.
bool HasUtcTimeAfterSlash(const char *begin, const char *end) {
    const char *slash = static_cast<const char *>(std::memchr(begin, '/', static_cast<std::size_t>(end - begin)));
    // Only the first slash counts, and one at the start is refused, just as the reader takes no
    // "Updated" value from it.
    if (slash == nullptr || slash == begin)
        return false;
    const char *at = slash + 1;
    while (at < end && *at == ' ')
        ++at;
    return IsUtcTime(at, end);
}

const char *LineEnd(const char *line) {
    const char *feed = std::strchr(line, '\n');
    return feed != nullptr ? feed : line + std::strlen(line);
}

} // namespace

bool HasDecodedReportLayout(const char *body) {
    const char *stationEnd = LineEnd(body);
    // Stopping at the terminator means there is no second line; past this test, stationEnd + 1 is
    // still inside the body.
    if (*stationEnd != '\n' || !HasStationCode(body, stationEnd))
        return false;
    const char *timeLine = stationEnd + 1;
    return HasUtcTimeAfterSlash(timeLine, LineEnd(timeLine));
}

} // namespace obsfeed
