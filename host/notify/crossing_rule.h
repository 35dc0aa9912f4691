// A rule "FIELD OP NUMBER" on an instance's fields ("USD > 100",
// "Temperature <= -20") that notifies when it comes to hold: the rule of
// field_rule.h, with OP one of > >= < <=. A field is named by its key as a
// template names it (the module's English key, whatever the language), or
// by the word its value starts with (ratefeed's "USD 78,7384 rub" is USD).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "field_rule.h"

using Fields = std::vector<std::pair<std::string, std::string>>; // as output.h has it

struct CrossingRule {
    std::string field;
    Comparison comparison = Comparison::Greater;
    double bound = 0;
    std::string text; // the rule as written, blanks made one: "USD > 100"
};

// Reads "FIELD OP NUMBER" as ParseFieldRule does, OP one of > >= < <=.
// False with the reason in *error.
bool ParseCrossingRule(const std::string &text, CrossingRule *rule, std::string *error);

// The number of the rule's field in fields: the first number of the value
// (after the word that named it), a decimal comma read as a point
// ("-5C" is -5, "USD 78,7384 rub" 78.7384). None when no field matches or
// its value holds no number. With found, *found is the field itself.
std::optional<double> FieldNumber(const Fields &fields, const std::string &field,
                                  std::pair<std::string, std::string> *found = nullptr);

// True when value satisfies the rule.
bool RuleHolds(const CrossingRule &rule, double value);
