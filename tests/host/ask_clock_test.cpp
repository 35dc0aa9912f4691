// When the run asks its instances: each new minute of the wall clock, each
// --interval, and at once when the wall clock jumps ahead of the monotonic
// one (the machine slept: the monotonic clock stood still meanwhile).
#include <chrono>

#include <gtest/gtest.h>

#include "ask_clock.h"

namespace {

using namespace std::chrono;

system_clock::time_point g_wall;
steady_clock::time_point g_steady;

system_clock::time_point Wall() { return g_wall; }
steady_clock::time_point Steady() { return g_steady; }

struct Step {
    seconds wall;   // how far each clock moves before the look
    seconds steady;
    bool due;
};

struct ClockCase {
    const char *name;
    unsigned interval;
    seconds startInMinute; // where the wall clock starts within its minute
    std::vector<Step> steps;
};

void PrintTo(const ClockCase &c, std::ostream *out) { *out << c.name; }

class Asking : public testing::TestWithParam<ClockCase> {};

TEST_P(Asking, AtTheRightLooks) {
    const ClockCase &c = GetParam();
    g_wall = system_clock::time_point(minutes(29'000'000) + c.startInMinute);
    g_steady = steady_clock::time_point(hours(5));
    AskClock clock(c.interval, {Wall, Steady});
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        g_wall += c.steps[i].wall;
        g_steady += c.steps[i].steady;
        EXPECT_EQ(clock.due(), c.steps[i].due) << "look " << i;
        EXPECT_LE(clock.waitMs(), 1000u) << "a jump is seen within a second";
    }
}

const ClockCase kCases[] = {
    {"EveryMinute", 0, seconds(58), {{seconds(1), seconds(1), false}, {seconds(1), seconds(1), true},
                                     {seconds(1), seconds(1), false}, {seconds(59), seconds(59), true}}},
    {"WakeMidMinute", 30, seconds(10), {{seconds(1), seconds(1), false}, {hours(7), seconds(1), true},
                                        {seconds(1), seconds(1), false}}},
    {"ClockSetBack", 30, seconds(10), {{-hours(1), seconds(1), true}, {seconds(1), seconds(1), false}}},
    {"SmallDriftIsNoJump", 30, seconds(10), {{seconds(4), seconds(1), false}, {seconds(1), seconds(1), false}}},
    {"Interval", 10, seconds(10), {{seconds(9), seconds(9), false}, {seconds(1), seconds(1), true},
                                   {seconds(5), seconds(5), false}, {seconds(5), seconds(5), true}}},
};

// Without a cap the wait reaches the next ask itself: the start of the
// next minute (and a little), or the end of the interval.
TEST(AskClockWait, ReachesTheNextAskWhenUncapped) {
    g_wall = system_clock::time_point(minutes(29'000'000) + seconds(15));
    g_steady = steady_clock::time_point(hours(5));
    AskClock minute(0, {Wall, Steady});
    EXPECT_EQ(minute.untilNextMs(), 45020u);
    EXPECT_EQ(minute.waitMs(), 1000u);
    AskClock interval(300, {Wall, Steady});
    g_steady += seconds(100);
    EXPECT_EQ(interval.untilNextMs(), 200000u);
}

INSTANTIATE_TEST_SUITE_P(Clocks, Asking, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ClockCase> &info) { return info.param.name; });

} // namespace
