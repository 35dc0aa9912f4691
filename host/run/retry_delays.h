// When the host asks a failing instance again: it ends the instance and
// creates it anew (a new instance downloads at once) after 15 s, 30 s,
// 1, 2 and 5 min, then every 10 min until a download succeeds.
#pragma once

#include <chrono>

// Never two re-creations of one instance closer than this.
constexpr std::chrono::seconds kLeastRecreateGap{15};

// The wait after failure number n (0 for the first failure in a row).
std::chrono::seconds RetryDelay(unsigned n);

// The length that stands for one second of these delays: a second, unless
// the environment's INFOHOST_TEST_RETRY_SECOND_MS (for tests only) names a
// number of milliseconds from 1 to 1000.
std::chrono::milliseconds RetrySecond();
