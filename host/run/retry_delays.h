// When the host asks a failing instance again: it ends the instance and
// creates it anew (a new instance downloads at once) after 15 s, 30 s,
// 1, 2 and 5 min, then every 10 min until a download succeeds. Each delay
// is spread by up to a fifth either way, so instances that failed together
// (at the descriptor limit, say) do not all come back at one moment.
#pragma once

#include <chrono>

// Never two re-creations of one instance closer than this.
constexpr std::chrono::seconds kLeastRecreateGap{15};
// How far a delay may move either way, as a share of it.
constexpr double kRetrySpread = 0.2;

// The wait after failure number n (0 for the first failure in a row).
std::chrono::seconds RetryDelay(unsigned n);

// That wait in units of second (RetrySecond), spread by spread (-1..1,
// a share of kRetrySpread) and never shorter than the least gap.
std::chrono::milliseconds SpreadRetryDelay(unsigned n, std::chrono::milliseconds second, double spread);

// The same with a random spread, uniform over -1..1.
std::chrono::milliseconds RandomRetryDelay(unsigned n, std::chrono::milliseconds second);

// The length that stands for one second of these delays: a second, unless
// the environment's INFOHOST_TEST_RETRY_SECOND_MS (for tests only) names a
// number of milliseconds from 1 to 1000.
std::chrono::milliseconds RetrySecond();
