// The field names of the known modules that report a fixed set of them,
// so that a rule naming another can be pointed out.
#pragma once

#include <string_view>
#include <vector>

// nullptr for a module infohost does not know, or one whose field names
// come from its document (ratefeed's currencies, obsfeed's report lines).
const std::vector<std::string_view> *KnownFields(std::string_view module);

// The setting a known module reports field under only when it is given
// ("air" for meteocast's air fields): its key and the values that ask for
// the field. nullptr when the field comes whatever the settings.
struct FieldCondition {
    std::string_view key;
    std::vector<std::string_view> values;
    std::string_view help; // "air = eu or us"
};
const FieldCondition *ConditionOfField(std::string_view module, std::string_view field);
