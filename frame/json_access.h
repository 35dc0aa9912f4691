// A reply of a service read as JSON through nlohmann-json, and the few
// checked accessors the JSON readers (meteocast, metarfeed) use, so that
// no value of the reply is trusted for its type, its range or its size.
#pragma once

#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

using Json = nlohmann::json;

// The document in the file; a discarded value when the file cannot be
// read or is not JSON. Arrays and objects nested deeper than the service
// ever nests are dropped while parsing. Throws nothing.
Json LoadJsonReply(const char *fileName) noexcept;

// The member key of value when value is an object that has it, else
// nullptr.
const Json *Member(const Json *value, const char *key);

// Element index of value when value is an array that long, else nullptr.
const Json *Element(const Json *value, std::size_t index);

// A JSON number within low..high, rounded half away from zero; false for
// anything else (absent, null, a string, a boolean, out of range).
[[nodiscard]] bool WholeNumber(const Json *value, double low, double high, int32_t *out);

// A JSON number within low..high as it stands.
[[nodiscard]] bool NumberIn(const Json *value, double low, double high, double *out);

// The text of a JSON string, cut to size - 1 bytes; false (out untouched)
// when value is not a string.
bool StringText(const Json *value, char *out, std::size_t size);
