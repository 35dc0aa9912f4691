// The command line of infohost.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct HostOptions {
    std::string modulePath;
    std::vector<std::pair<std::string, std::string>> settings; // key=value arguments, in order
    bool help = false;
    bool info = false;       // print the module's information and stop
    bool printStore = false; // print the settings that Store wrote
    bool celsius = true;     // else Fahrenheit
    std::string suffix;      // unit suffix; empty until chosen
    bool suffixGiven = false;
};

constexpr std::size_t kMaxSuffix = 3; // bytes of the unit suffix, without the terminator

// False with a one-line reason in *error for an unusable command line.
bool ParseOptions(int argc, char **argv, HostOptions *options, std::string *error);

// The suffix in effect: the one given, else "C" or "F" for the scale.
std::string UnitSuffix(const HostOptions &options);

// The manual page that --help prints.
const char *UsageText();
