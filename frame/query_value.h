// A value in the query of an address, percent-encoded: ASCII letters,
// digits and "-._~" stay, every other byte becomes "%XX" (upper-case hex).
#pragma once

#include <cstddef>

// Appends value, encoded, behind the text already in url (size bytes).
// False when it does not fit; url is then the empty text.
[[nodiscard]] bool AppendQueryValue(char *url, std::size_t size, const char *value);

// Appends text as it stands (a part of the address the module wrote); the
// same false and empty url when it does not fit.
[[nodiscard]] bool AppendAddressText(char *url, std::size_t size, const char *text);
