// One JSON value on one line, for the json, waybar and i3bar formats.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

using OrderedJson = nlohmann::ordered_json; // keys in the order written

// The value on one line with its line feed. The encoder escapes C0
// controls but leaves DEL, the C1 controls and the characters of
// HiddenControlAt raw; those can only stand inside strings here, so they
// are escaped after the dump.
std::string JsonLine(const OrderedJson &value);
