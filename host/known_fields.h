// The field names of the known modules that report a fixed set of them,
// so that a rule naming another can be pointed out.
#pragma once

#include <string_view>
#include <vector>

// nullptr for a module infohost does not know, or one whose field names
// come from its document (ratefeed's currencies, obsfeed's report lines).
const std::vector<std::string_view> *KnownFields(std::string_view module);
