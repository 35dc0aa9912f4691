// The command line of infohost.
#pragma once

#include <string>
#include <vector>

#include "config.h"
#include "output.h"

enum class Command { Run, Check, Settings, Info, Example, Toggle, Help, Version, Forget };

struct HostOptions {
    Command command = Command::Run;
    std::string configPath; // --config; empty: the default file
    std::string module;     // a module named on the command line (run, info)
    std::vector<Setting> settings; // its KEY=VALUE arguments, in order
    bool once = false;
    bool demo = false;      // --demo: the bundled sample documents and configuration
    Format format = Format::Text;
    std::string shortTemplate; // --template
    std::vector<std::string> instances; // --instance, each time it is given
    std::string bar;           // example BAR
    std::string toggleName;    // toggle NAME
    unsigned intervalSeconds = 0; // --interval; 0: at the start of every minute
    bool printStore = false;      // --store: after a --once round, the settings
    bool helpAll = false;         // help all: the whole reference
    bool unitsGiven = false;  // -c or -f (not both)
    bool celsius = true;
    bool suffixGiven = false;
    std::string suffix;
};

// False with a one-line reason in *error for an unusable command line.
bool ParseOptions(int argc, char **argv, HostOptions *options, std::string *error);

// The bars that "infohost example" knows, as the command line names them.
const std::vector<std::string> &ExampleBars();

// The commands, as the command line names them.
const std::vector<std::string> &CommandNames();

// The one screen that --help and "help" print (in the user's language).
const char *UsageText();

// The whole reference that "help all" prints.
std::string FullHelpText();
