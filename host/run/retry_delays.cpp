#include "retry_delays.h"

#include <cstdlib>

std::chrono::seconds RetryDelay(unsigned n) {
    static constexpr int kSeconds[] = {15, 30, 60, 120, 300, 600};
    constexpr unsigned kLast = sizeof kSeconds / sizeof kSeconds[0] - 1;
    return std::chrono::seconds(kSeconds[n < kLast ? n : kLast]);
}

std::chrono::milliseconds RetrySecond() {
    const char *text = std::getenv("INFOHOST_TEST_RETRY_SECOND_MS");
    if (text == nullptr)
        return std::chrono::seconds(1);
    char *end = nullptr;
    long ms = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || ms < 1 || ms > 1000)
        return std::chrono::seconds(1);
    return std::chrono::milliseconds(ms);
}
