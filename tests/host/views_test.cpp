// An instance's second short text: infohost toggle NAME reaching the
// running infohost of this user through its control socket, and i3bar's
// right click; the rules of a section as the configuration reads them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "host_test_util.h"

namespace {

using namespace hosttest;

// The tests start infohost on a fake feed with two templates and act on it from outside, by a
// second infohost process that runs toggle or by clicks written to its standard input. They wait
// for the first text before acting, so that the instance is known to be running. The last tests
// need no running host: they check what the example and settings commands print for such a
// configuration.
class Views : public Scratch {
  protected:
    fs::path feed(const std::string &more = "") const {
        // With the value 7 the two templates give "V7" and "ALT7". Neither text contains the
        // other, so a search for one cannot be met by the other.
        return config(std::string("[feed]\nmodule = ") + FAKE_FEED +
                      "\ntest.value = 7\ntemplate = V{Value}\ntemplate-alt = ALT{Value}\n" + more);
    }
};

TEST_F(Views, ToggleSwitchesTheRunningInstanceAndBack) {
    fs::path file = feed();
    HostProcess host({"--format", "polybar", "--config", file.string()}, env());
    ASSERT_TRUE(host.readUntil("V7\n")) << host.output();

    HostRun toggled = RunInfohost({"toggle", "feed"}, env());
    EXPECT_EQ(toggled.exitCode, 0) << toggled.err;
    EXPECT_TRUE(host.readUntil("ALT7\n")) << host.output();

    EXPECT_EQ(RunInfohost({"toggle", "feed"}, env()).exitCode, 0);
    std::size_t before = host.output().size();
    // The first round already printed V7, so the search is for V7 right after ALT7, which only the
    // second toggle can bring.
    EXPECT_TRUE(host.readUntil("ALT7\nV7\n")) << host.output().substr(before);
}

TEST_F(Views, ToggleOfAnUnknownInstanceFails) {
    fs::path file = feed();
    HostProcess host({"--format", "polybar", "--config", file.string()}, env());
    ASSERT_TRUE(host.readUntil("V7\n")) << host.output();
    HostRun run = RunInfohost({"toggle", "other"}, env());
    // The command reports failure by its status and names the instance, while the host that lacks
    // it keeps running.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no running infohost of this user has an instance [other] with a template-alt"), std::string::npos) << run.err;
    // With nothing running at all, the same.
    host.signal(SIGTERM);
    // finish() comes before the next toggle, so that no host is left to answer it.
    EXPECT_EQ(host.finish().exitCode, 0);
    EXPECT_EQ(RunInfohost({"toggle", "feed"}, env()).exitCode, 1);
    // A missing name is wrong usage and gives 2, unlike the 1 for a name that nobody answers to.
    EXPECT_EQ(RunInfohost({"toggle"}, env()).exitCode, 2);
}

TEST_F(Views, ARightClickInI3barSwitchesTheShortText) {
    fs::path file = feed();
    // InputPipe::Written lets the test play i3bar and write clicks to the host's standard input.
    HostProcess host({"--format", "i3bar", "--config", file.string()}, env(), ErrorPipe::Empty, InputPipe::Written);
    ASSERT_TRUE(host.readUntil("\"short_text\":\"V7\"")) << host.output();
    // i3bar sends clicks as one JSON array that is never closed: the bracket comes once, before
    // the first click, and later clicks start with a comma. Button 3 is the right one.
    ASSERT_TRUE(host.writeInput("[\n{\"name\":\"infohost\",\"instance\":\"feed\",\"button\":3}\n"));
    EXPECT_TRUE(host.readUntil("\"short_text\":\"ALT7\"")) << host.output();
    ASSERT_TRUE(host.writeInput(",{\"name\":\"infohost\",\"instance\":\"feed\",\"button\":3}\n"));
    std::size_t before = host.output().size();
    EXPECT_TRUE(host.readUntil("\"short_text\":\"V7\"")) << host.output().substr(before);
}

TEST_F(Views, ExampleGivesTheToggleToWaybarAndPolybar) {
    fs::path file = feed();
    for (const char *bar : {"waybar", "polybar"}) {
        HostRun run = RunInfohost({"example", bar, "--config", file.string()}, env());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Each bar has its own key for a right click, but the command behind it is the same toggle
        // with the instance's name.
        EXPECT_NE(run.out.find(std::string(bar) == "waybar" ? "\"on-click-right\": \"" : "click-right = "),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find(" toggle feed"), std::string::npos) << run.out;
    }
    // Without template-alt there is no second text, so the example must not offer the toggle.
    fs::path plain = config(std::string("[feed]\nmodule = ") + FAKE_FEED + "\ntest.value = 7\n");
    EXPECT_EQ(RunInfohost({"example", "waybar", "--config", plain.string()}, env()).out.find("toggle"),
              std::string::npos);
}

TEST_F(Views, RulesAreReadWithTheirColoursAndOneWarningPerUnknownField) {
    fs::path file = config("[display]\nwind = km/h\n\n[weather]\nmodule = meteocast\nlatitude = 55.75\n"
                           "longitude = 37.62\n"
                           "color-when = Temperature < 0 : #88c0ff   ; blue below zero\n"
                           "color-when = Temprature > 25 : #ff6b6b\n"
                           "class-when = Air Quality > 100 : bad-air\n"
                           "\n[air]\nmodule = meteocast\nlatitude = 55.75\nlongitude = 37.62\nair = eu\n"
                           "class-when = Air Quality > 100 : bad-air\n");
    HostRun run = RunInfohost({"settings", "--config", file.string()}, env());
    // A field the module does not have is worth a warning only; the file is still accepted.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Exactly two lines: the rule with a comment after it and the one in [air] must cause none.
    EXPECT_EQ(Lines(run.err).size(), 2u) << run.err;
    EXPECT_NE(run.err.find("config.ini:9: [weather] meteocast has no field 'Temprature'"), std::string::npos)
        << run.err;
    // The air's fields come only with an air request: without one the rule never holds.
    EXPECT_NE(run.err.find("config.ini:10: [weather] meteocast reports 'Air Quality' only with air = eu or us"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("[weather]\nmodule = meteocast\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nwind = km/h\n"), std::string::npos) << run.out; // [display]'s, for the instance
}

} // namespace
