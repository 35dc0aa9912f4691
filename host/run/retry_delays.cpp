/*
 * Works out how long a failing instance waits before it is created again. RetryDelay picks the
 * step, SpreadRetryDelay moves it and applies the least gap, and RandomRetryDelay supplies the
 * random share. The sums stay in nominal seconds until the final multiplication by the unit from
 * RetrySecond.
 */
#include "retry_delays.h"

#include <algorithm>
#include <cstdlib>
#include <random>

std::chrono::seconds RetryDelay(unsigned n) {
    static constexpr int kSeconds[] = {15, 30, 60, 120, 300, 600};
    constexpr unsigned kLast = sizeof kSeconds / sizeof kSeconds[0] - 1;
    return std::chrono::seconds(kSeconds[n < kLast ? n : kLast]);
}

std::chrono::milliseconds SpreadRetryDelay(unsigned n, std::chrono::milliseconds second, double spread) {
    spread = std::clamp(spread, -1.0, 1.0);
    double units = static_cast<double>(RetryDelay(n).count()) * (1.0 + kRetrySpread * spread);
    // For n = 0 and spread -1, 15 * 0.8 = 12 is raised to 15; for n = 1 the lowest is 24 and
    // stands.
    units = std::max(units, static_cast<double>(kLeastRecreateGap.count()));
    return std::chrono::milliseconds(static_cast<long long>(units * static_cast<double>(second.count())));
}

std::chrono::milliseconds RandomRetryDelay(unsigned n, std::chrono::milliseconds second) {
    // One generator per worker thread, seeded apart, so instances spread
    // independently.
    thread_local std::minstd_rand generator{std::random_device{}()};
    std::uniform_real_distribution<double> spread(-1.0, 1.0);
    return SpreadRetryDelay(n, second, spread(generator));
}

std::chrono::milliseconds RetrySecond() {
    const char *text = std::getenv("INFOHOST_TEST_RETRY_SECOND_MS");
    if (text == nullptr)
        return std::chrono::seconds(1);
    char *end = nullptr;
    long ms = std::strtol(text, &end, 10);
    // Refuses text without digits, trailing characters as in "10x", and numbers out of range,
    // which fall back to a real second.
    if (end == text || *end != '\0' || ms < 1 || ms > 1000)
        return std::chrono::seconds(1);
    return std::chrono::milliseconds(ms);
}
