// Records what the code under test hands to the field list, exactly as
// handed over, and passes every call on to libecshttp: the lines given to
// HTTPClntReqFldSetString (with the given length, whatever the list makes
// of them) and the key and value given to HTTPClntReqFldSet. The unit test
// binary defines both functions itself, so the statically linked code calls
// these.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fieldrecorder {

using KeyValue = std::pair<std::string, std::string>;

// Calls since the last Clear, in order.
const std::vector<std::string> &Lines();
const std::vector<KeyValue> &Sets();
// The set mode of every call of either function, in order.
const std::vector<uint32_t> &Modes();
void Clear();

} // namespace fieldrecorder
