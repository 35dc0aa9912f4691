// What "infohost --version" prints: the version and the libraries it runs
// on, so that a report of a fault can name them.
#pragma once

#include <string>

std::string VersionText(const char *version);
