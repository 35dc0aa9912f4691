// What "infohost example BAR" prints: a snippet for the bar's own
// configuration that runs this very program.
#pragma once

#include <set>
#include <string>
#include <vector>

struct ExampleRequest {
    std::string program;    // the program's absolute path
    std::string configPath; // an absolute --config FILE for the commands, or empty
    std::vector<std::string> instances; // one block per instance (never empty)
    bool instancesNamed = false;        // --instance given: i3bar shows only those
    std::set<std::string> toggled;      // the instances with a template-alt: a right click toggles them
};

// The snippet for bar (one of ExampleBars()); empty for any other name.
std::string BarExample(const std::string &bar, const ExampleRequest &request);

// word as one word of a POSIX shell command line.
std::string ShellWord(const std::string &word);
