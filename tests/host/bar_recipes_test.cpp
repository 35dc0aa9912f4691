// The recipes of "infohost example BAR" run by the bars' own programs
// where Debian has them: i3blocks reads its blocks' JSON lines, conky
// (console build) its texeci, polybar (on a virtual X display) its module
// and the fonts the recipe names.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host_process.h"
#include "host_test_util.h"

namespace {

using namespace hosttest;

// What command prints to standard output within its bound (timeout(1)).
std::string Output(const std::string &command) {
    std::string out;
    if (std::FILE *pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            out.append(chunk, n);
        pclose(pipe);
    }
    return out;
}

bool Installed(const char *program) {
    return Output(std::string("command -v ") + program + " 2>/dev/null").find(program) != std::string::npos;
}

class BarRecipes : public Scratch {
  protected:
    // A healthy instance and one whose results never come.
    fs::path twoInstances() {
        return config("[fine]\nmodule = " FAKE_FEED "\ntest.value = 1\n\n"
                      "[broken]\nmodule = " FAKE_FEED "\ntest.value = 2\ntest.result = 1\n");
    }
    std::string recipe(const std::string &bar, const fs::path &file) {
        HostRun run = RunInfohost({"example", bar, "--config", file.string()}, env());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    }
    std::string environment() const {
        std::string words = "env";
        for (const std::string &e : env())
            words += " '" + e + "'";
        return words;
    }
};

TEST_F(BarRecipes, I3blocksShowsEachStateInItsColour) {
    if (!Installed("i3blocks"))
        GTEST_SKIP() << "i3blocks is not installed (scripts/setup installs it)";
    fs::path recipe = dir / "i3blocks.conf";
    WriteFile(recipe, this->recipe("i3blocks", twoInstances()));
    std::string out = Output(environment() + " timeout 4 i3blocks -c " + recipe.string());
    // The i3bar protocol: a header, then one array of blocks per line.
    std::string fine, broken;
    for (std::string line : Lines(out)) {
        if (!line.empty() && line[0] == ',')
            line.erase(0, 1);
        nlohmann::json blocks = nlohmann::json::parse(line, nullptr, false);
        if (!blocks.is_array())
            continue;
        for (const nlohmann::json &block : blocks) {
            if (block.value("name", "") == "fine")
                fine = block.dump();
            if (block.value("name", "") == "broken" && block.contains("color"))
                broken = block.dump();
        }
    }
    EXPECT_NE(fine.find("\"full_text\":\"fine: 1"), std::string::npos) << out;
    EXPECT_EQ(fine.find("color"), std::string::npos) << "ok keeps the bar's colour: " << fine;
    EXPECT_NE(broken.find("\"color\":\"#ff6b6b\""), std::string::npos) << out;
    EXPECT_NE(broken.find("the module did not hand over its results"), std::string::npos) << broken;
}

TEST_F(BarRecipes, ConkyRunsTheTexeciLines) {
    if (!Installed("conky"))
        GTEST_SKIP() << "conky is not installed (scripts/setup installs conky-cli)";
    fs::path recipe = dir / "conky.conf";
    // The recipe's lines under a console-only conky that ends by itself.
    WriteFile(recipe, "conky.config = { out_to_console = true, total_run_times = 6, update_interval = 0.5 }\n" +
                          this->recipe("conky", twoInstances()));
    std::string out = Output(environment() + " timeout 20 conky -c " + recipe.string() + " 2>&1");
    EXPECT_NE(out.find("fine (fake_feed)\n  Value:"), std::string::npos) << out;
    EXPECT_NE(out.find("broken (fake_feed)\n  error:"), std::string::npos) << out;
}

TEST_F(BarRecipes, PolybarLoadsTheModuleAndTheFonts) {
    if (!Installed("polybar") || !Installed("xvfb-run"))
        GTEST_SKIP() << "polybar or xvfb-run is not installed (scripts/setup installs them)";
    std::string recipe = this->recipe("polybar", twoInstances());
    // The font lines go into the bar's section, as the recipe says.
    for (std::size_t at; (at = recipe.find(";   font-")) != std::string::npos;)
        recipe.erase(at, 4);
    fs::path file = dir / "polybar.ini";
    WriteFile(file, "[bar/main]\nmodules-right = fine broken\nfont-0 = fixed:pixelsize=10;1\n" + recipe);
    // xvfb-run's server can be slow to take connections on a loaded
    // machine: a bar that found no display is started once more.
    std::string out;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // polybar is stopped inside the virtual display's life, so that it
        // does not see the display go first; the outer bound only guards.
        out = Output(environment() + " timeout 40 xvfb-run -a timeout 12 polybar -l info -c " + file.string() +
                     " main 2>&1");
        if (out.find("X connection") == std::string::npos && out.find("Could not connect") == std::string::npos)
            break;
    }
    for (const char *line : {"Loading module 'fine' of type 'custom/script'",
                             "Loading module 'broken' of type 'custom/script'", "Loaded font \"Symbola:size=10\"",
                             "Loaded font \"Noto Color Emoji:scale=10\""})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("polybar|error"), std::string::npos) << out;
    EXPECT_NE(ReadFile(trace()).find("Update"), std::string::npos) << "polybar ran infohost: " << out;
}

} // namespace
