// A rule on one field of an instance's result: "FIELD OP NUMBER", as
// "Temperature < 0" or "Air Quality >= 100", held when the first field of
// that name has a number in its value that compares so. The value rules
// of the configuration (color-when, class-when) add " : WHAT" to it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class Comparison { Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual };

struct FieldRule {
    std::string field;  // a field's key, as the module reports it
    Comparison op = Comparison::Less;
    double number = 0;
};

// A rule and what it gives when it holds (a colour, a class name).
struct ValueRule {
    FieldRule rule;
    std::string value;
    std::string origin; // "FILE:LINE", for messages
};

using RuleFields = std::vector<std::pair<std::string, std::string>>;

// "FIELD OP NUMBER" with OP one of < <= > >= = == !=, blanks around each
// part; NUMBER a decimal number with "." or "," (an optional sign). False with
// the reason in *error.
[[nodiscard]] bool ParseFieldRule(std::string_view text, FieldRule *rule, std::string *error);

// "FIELD OP NUMBER : VALUE" split at its last ':'; the value is not
// checked here. False with the reason.
[[nodiscard]] bool ParseValueRule(std::string_view text, ValueRule *rule, std::string *error);

// The first number written in value: "-5C" is -5, "north-west, 4 m/sec"
// 4, "42 (fair)" 42, "0,4 mm" 0.4; a minus sign (also U+2212) right before
// the digits counts. False when value holds no digit.
[[nodiscard]] bool NumberInValue(std::string_view value, double *number);

// number OP bound.
bool Compares(Comparison op, double number, double bound);

// The rule holds for fields: its field is there and its number compares.
bool RuleHolds(const FieldRule &rule, const RuleFields &fields);

// The value of the first rule that holds; empty when none does.
std::string FirstHolding(const std::vector<ValueRule> &rules, const RuleFields &fields);
