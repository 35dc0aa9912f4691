// Which values a bar shows for an instance with stand-ins, round by round:
// its own while they are good or merely a little stale, the first ok
// stand-in's (marked) while it fails, its own again once they come back.
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output.h"
#include "standin_view.h"

namespace {

constexpr std::time_t kNow = 1798200000;

// An empty value leaves the view without fields. Together with fetched 0 that stands for an
// instance that has never had an answer; an error added to old values makes a stale one.
InstanceView View(const std::string &name, const std::string &value, std::time_t fetched, const std::string &error) {
    InstanceView view;
    view.name = name;
    view.module = "meteocast";
    if (!value.empty())
        view.fields = {{"Temperature", value}};
    view.fetched = fetched;
    view.error = error;
    return view;
}

struct Round {
    const char *name;
    InstanceView own;
    InstanceView other;
    InstanceView third;
    const char *shows;   // own's Temperature as shown
    const char *via;     // the stand-in named
    Status status;
};

void PrintTo(const Round &r, std::ostream *out) { *out << r.name; }

class StandInRounds : public testing::TestWithParam<Round> {};

TEST_P(StandInRounds, Show) {
    const Round &r = GetParam();
    OutputSettings settings;
    // The 600 is the age in seconds from which own's stale values give way. The second link lets
    // the search go on from other to third.
    settings.standIns["own"] = StandInLink{"other", 600};
    settings.standIns["other"] = StandInLink{"third", 600};
    settings.hidden = {"other", "third"};
    std::vector<const InstanceView *> views{&r.own, &r.other, &r.third};
    std::vector<InstanceView> shown = ShownViews(views, settings, kNow);
    // Must stop the test on failure, since shown[0] is read below.
    ASSERT_EQ(shown.size(), 1u) << "the stand-ins are not shown on their own";
    EXPECT_EQ(shown[0].name, "own");
    EXPECT_EQ(shown[0].fields.empty() ? "" : shown[0].fields[0].second, r.shows);
    EXPECT_EQ(shown[0].via, r.via);
    EXPECT_EQ(StatusOf(shown[0]), r.status);
}

const InstanceView kOtherOk = View("other", "-11C", kNow - 30, "");
const InstanceView kThirdOk = View("third", "-9C", kNow - 60, "");
const InstanceView kThirdDown = View("third", "", 0, "Connection refused");

INSTANTIATE_TEST_SUITE_P(
    Rounds, StandInRounds,
    testing::Values(
        Round{"OwnOk", View("own", "-2C", kNow - 10, ""), kOtherOk, kThirdOk, "-2C", "", Status::Ok},
        Round{"OwnDownFromTheStart", View("own", "", 0, "Connection refused"), kOtherOk, kThirdOk, "-11C", "other",
              Status::Stale},
        Round{"OwnStaleNotLongEnough", View("own", "-2C", kNow - 599, "Connection time out"), kOtherOk, kThirdOk,
              "-2C", "", Status::Stale},
        Round{"OwnStaleTooLong", View("own", "-2C", kNow - 600, "Connection time out"), kOtherOk, kThirdOk, "-11C",
              "other", Status::Stale},
        Round{"StandInDownTooFollowsTheChain", View("own", "", 0, "Connection refused"),
              View("other", "-11C", kNow - 4000, "Host not found"), kThirdOk, "-9C", "third", Status::Stale},
        Round{"NoStandInOkKeepsItsOwn", View("own", "-2C", kNow - 4000, "Connection refused"),
              View("other", "", 0, "Host not found"), kThirdDown, "-2C", "", Status::Stale},
        Round{"WaitingIsNoFailure", View("own", "", 0, ""), kOtherOk, kThirdOk, "", "", Status::Waiting},
        Round{"BackWhenItsProviderAnswers", View("own", "-1C", kNow, ""), kOtherOk, kThirdOk, "-1C", "",
              Status::Ok}),
    [](const testing::TestParamInfo<Round> &info) { return std::string(info.param.name); });

TEST(StandInText, NamesTheStandInBesideTheError) {
    InstanceView view = View("own", "-11C", kNow, "Connection refused");
    view.via = "other";
    EXPECT_EQ(ErrorText(view), "via other: Connection refused");
}

} // namespace
