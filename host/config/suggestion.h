// "Did you mean": the known name nearest to a mistyped one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The name of known nearest to word when it is near enough to be a slip
// of the keyboard (one edit in a short word, two in a longer one; a swap
// of two neighbours is one edit; ASCII case does not count); empty when
// none is, or when word is itself one of them.
std::string NearestName(std::string_view word, const std::vector<std::string> &known);

// "; did you mean OPEN NAME CLOSE? (known: a, b, c)" in the user's
// language; " (known: ...)" alone when no name is near. open and close frame each
// name ("'" and "'", "[" and "]").
std::string SuggestionText(std::string_view word, const std::vector<std::string> &known, std::string_view open,
                           std::string_view close);
