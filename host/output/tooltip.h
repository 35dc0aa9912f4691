// The tooltip of a bar: every instance on lines a person can read. Each
// instance is a heading (its name, and its error or stale mark), then its
// fields as "  Label: value" with the labels in the user's language; empty
// values are left out, a blank line separates the steps of a forecast and
// the instances, no line ends in blanks. At most maxLines lines: a longer
// one ends in "…". Plain text, on lines; the format escapes it.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "output.h"

std::string Tooltip(const std::vector<const InstanceView *> &views, std::time_t now, unsigned maxLines);
