// The unit suffix of DisplayPrefs, read within its four bytes, so a host
// that leaves out the terminator cannot make a module read past the record.
#pragma once

#include <cstddef>

#include "plugin.h"

constexpr std::size_t kDisplaySuffixSize = sizeof(DisplayPrefs::suffix) + 1;

// The suffix as a terminated text; "" when prefs is null.
void ReadDisplaySuffix(const DisplayPrefs *prefs, char (&out)[kDisplaySuffixSize]);
