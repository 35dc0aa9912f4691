// The retry delays: the fixed steps, spread by a fifth either way, never
// below the least gap; a random spread covers the range and stays in it.
#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

#include "retry_delays.h"

namespace {

using std::chrono::milliseconds;

TEST(RetryDelays, SpreadByAFifthNeverBelowTheLeastGap) {
    const milliseconds second(1000);
    // Before the spread, failures 0, 1 and 2 give 15, 30 and 60 s, while 5 and 9 both give 600 s.
    // For failure 0, a spread of -1.0 would make 12 s but is raised to 15 s, and 7.0 counts as
    // 1.0.
    struct Case {
        unsigned failure;
        double spread;
        milliseconds delay;
    } cases[] = {
        {0, 0.0, milliseconds(15000)}, {0, 1.0, milliseconds(18000)},  {0, -1.0, milliseconds(15000)},
        {1, -1.0, milliseconds(24000)}, {1, 1.0, milliseconds(36000)}, {2, 0.5, milliseconds(66000)},
        {5, -1.0, milliseconds(480000)}, {9, 1.0, milliseconds(720000)}, {0, 7.0, milliseconds(18000)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpreadRetryDelay(c.failure, second, c.spread), c.delay)
            << "failure " << c.failure << ", spread " << c.spread;
    // 30 units of 20 ms make 600 ms, plus a fifth; the least gap has to shrink with the unit, or
    // it would override this.
    EXPECT_EQ(SpreadRetryDelay(1, milliseconds(20), 1.0), milliseconds(720)) << "in the tests' shorter seconds";
}

TEST(RetryDelays, RandomSpreadFillsItsRange) {
    const milliseconds second(1000);
    milliseconds least = milliseconds::max(), most = milliseconds::zero();
    for (int i = 0; i < 2000; ++i) {
        milliseconds delay = RandomRetryDelay(3, second); // 120 s
        least = std::min(least, delay);
        most = std::max(most, delay);
    }
    EXPECT_GE(least, milliseconds(96000));
    EXPECT_LE(most, milliseconds(144000));
    // The lowest 4 s are a twelfth of the 48 s range, so 2000 evenly spread draws practically
    // cannot all miss them.
    EXPECT_LT(least, milliseconds(100000)) << "the spread reaches near its low end";
    EXPECT_GT(most, milliseconds(140000)) << "and near its high end";
    // Failure 0 puts the floor to work: a fifth off 15 s would be 12 s.
    for (int i = 0; i < 200; ++i)
        EXPECT_GE(RandomRetryDelay(0, second), milliseconds(15000)) << "never closer than the least gap";
}

} // namespace
