/*
 * Reads fixed-layout HTTP dates by character position and turns a pair of them into a freshness
 * time. ReadHttpDate checks the layout, then the digits and ranges, and converts last. FreshForMs
 * subtracts two such results, so only the server's own clock matters and this machine's may be
 * wrong.
 */
#include "http_date.h"

#include <cstring>

namespace metnocast {

namespace {

constexpr const char *kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Exactly n digits at text; false otherwise.
bool Digits(const char *text, int n, int *out) {
    int value = 0;
    for (int i = 0; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    *out = value;
    return true;
}

} // namespace

// The length is tested first, which keeps every fixed offset below inside the text.
bool ReadHttpDate(const char *text, std::time_t *out) {
    // "Thu, 25 Dec 2026 12:30:00 GMT": 29 characters, the weekday not checked.
    if (std::strlen(text) != 29 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || std::strcmp(text + 25, " GMT") != 0)
        return false;
    std::tm when{};
    int month = -1;
    for (int i = 0; i < 12; ++i)
        if (std::strncmp(text + 8, kMonths[i], 3) == 0)
            month = i;
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (month < 0 || !Digits(text + 5, 2, &day) || !Digits(text + 12, 4, &year) || !Digits(text + 17, 2, &hour) ||
        !Digits(text + 20, 2, &minute) || !Digits(text + 23, 2, &second) || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 60)
        return false;
    when.tm_year = year - 1900;
    when.tm_mon = month;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    // The fields are UTC, so mktime would shift them by the local zone. A second of 60 is carried
    // into the next minute.
    std::time_t time = timegm(&when);
    if (time == static_cast<std::time_t>(-1))
        return false;
    *out = time;
    return true;
}

uint32_t FreshForMs(const char *expires, const char *date) {
    std::time_t until = 0, now = 0;
    if (!ReadHttpDate(expires, &until) || !ReadHttpDate(date, &now) || until <= now)
        return 0;
    std::time_t seconds = until - now;
    // Compared in seconds before multiplying, so the product fits 32 bits: at most 21599 * 1000.
    // Half an hour gives 1800 * 1000 = 1800000.
    if (seconds >= static_cast<std::time_t>(kLongestFreshMs / 1000))
        return kLongestFreshMs;
    return static_cast<uint32_t>(seconds) * 1000;
}

} // namespace metnocast
