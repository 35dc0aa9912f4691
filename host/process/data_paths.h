// Where infohost finds the files it ships with: relative to its own
// executable, so an installed tree works from any prefix and the build tree
// (which keeps the same share/ layout) works as built.
#pragma once

#include <string>
#include <vector>

// The running executable's absolute path (read once); empty when it cannot
// be read.
std::string ExecutablePath();

// What a bar is to run: the first stage bin/infohost beside the program's
// libexec/, else (a program run on its own) the running executable.
std::string StartedProgramPath();

// The directory of the running executable; empty when it cannot be read.
std::string ExecutableDirectory();

// <exe dir>/../share/locale: the compiled message catalogs.
std::string CatalogDirectory();

// <exe dir>/../share/infohost/demo: the sample documents of the demo.
std::string DemoDocumentDirectory();

// <exe dir>/../share/infohost/demo.ini: the demo's configuration, one
// instance of each module.
std::string DemoConfigPath();

// Where the demo's server library may be: <exe dir>/../lib (a build tree),
// then <exe dir>/../lib/infohost (an installed tree).
std::vector<std::string> DemoLibraryPaths();

// The same places for the notification library, infohost_notify.so.
std::vector<std::string> NotifyLibraryPaths();
