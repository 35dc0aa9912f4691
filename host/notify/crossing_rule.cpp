/*
 * Reads a threshold rule, finds the number it applies to among an instance's fields and compares
 * the two. Each function works on its arguments alone, so noticing that a rule has newly come to
 * hold is up to the caller.
 */
#include "crossing_rule.h"

#include "sanitize.h"
#include "translation.h"

bool ParseCrossingRule(const std::string &text, CrossingRule *rule, std::string *error) {
    FieldRule read;
    std::string why;
    // Equality parses as a field rule but is turned away here. *rule is left untouched on failure.
    if (!ParseFieldRule(text, &read, &why) || read.op == Comparison::Equal || read.op == Comparison::NotEqual) {
        *error = Printed(HostText("'%s' is not FIELD OP NUMBER (OP one of > >= < <=)"),
                         CleanText(text, Controls::ToSpace).c_str());
        return false;
    }
    static const char *const kOps[] = {"<", "<=", ">", ">="}; // in the order of Comparison
    std::size_t op = text.find_first_of("<>");
    // Skipping "=" also steps over the second half of ">=": in "USD >= 100" op is 4, number 7 and
    // end 9, which gives "100" as the user spelled it.
    std::size_t number = text.find_first_not_of(" \t=", op + 1);
    std::size_t end = text.find_last_not_of(" \t");
    rule->field = read.field;
    rule->comparison = read.op;
    rule->bound = read.number;
    rule->text = read.field + " " + kOps[static_cast<int>(read.op)] + " " + text.substr(number, end + 1 - number);
    return true;
}

std::optional<double> FieldNumber(const Fields &fields, const std::string &field,
                                  std::pair<std::string, std::string> *found) {
    for (const auto &[key, value] : fields) {
        std::size_t from = std::string::npos;
        // A match by value needs a blank after the word, so "USD" does not take "USDT 5". Reading
        // then starts behind the word, so that in "PM10 35" the number is 35 and not 10.
        if (key == field || UntranslatedText(key) == field)
            from = 0;
        else if (value.size() > field.size() && value.compare(0, field.size(), field) == 0 &&
                 value[field.size()] == ' ')
            from = field.size();
        if (from == std::string::npos)
            continue;
        double number = 0;
        // The first matching field decides: if it holds no number, later fields are not tried.
        if (!NumberInValue(std::string_view(value).substr(from), &number))
            return std::nullopt;
        if (found != nullptr)
            *found = {key, value};
        return number;
    }
    return std::nullopt;
}

bool RuleHolds(const CrossingRule &rule, double value) { return Compares(rule.comparison, value, rule.bound); }
