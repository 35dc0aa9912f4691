// The file descriptors the process holds, to show that a download leaves
// none open behind it.
#pragma once

#include <set>

namespace testhost {

// The numbers listed in /proc/self/fd (without the one used to list them).
std::set<int> OpenDescriptors();

} // namespace testhost
