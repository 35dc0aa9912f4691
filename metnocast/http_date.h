// The HTTP dates of Expires, Date and Last-Modified ("Thu, 25 Dec 2026
// 12:30:00 GMT", the one form a server may send), read without the
// locale, and how long a reply stays fresh.
#pragma once

#include <cstdint>
#include <ctime>

namespace metnocast {

constexpr uint32_t kLongestFreshMs = 6u * 3600 * 1000; // a longer Expires is taken as six hours

// false for any other text; *out untouched.
[[nodiscard]] bool ReadHttpDate(const char *text, std::time_t *out);

// Milliseconds from date (the server's clock) to expires, 0 when either
// is unreadable or expires lies before date, at most kLongestFreshMs.
uint32_t FreshForMs(const char *expires, const char *date);

} // namespace metnocast
