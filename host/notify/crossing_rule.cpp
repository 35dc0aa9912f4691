#include "crossing_rule.h"

#include <cmath>
#include <cstdlib>

#include "sanitize.h"
#include "translation.h"

namespace {

std::string Trimmed(const std::string &text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// A decimal number with '.' or ',' at the start of text: its value and the
// bytes it took; 0 bytes when there is none.
std::size_t LeadingNumber(const std::string &text, std::size_t from, double *value) {
    std::size_t i = from;
    std::string digits;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        digits += text[i++];
    bool any = false, point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            any = true;
        } else if ((c == '.' || c == ',') && !point && i + 1 < text.size() && text[i + 1] >= '0' &&
                   text[i + 1] <= '9') {
            digits += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return 0;
    *value = std::strtod(digits.c_str(), nullptr); // digits, a sign and '.' only: no locale matters
    return i - from;
}

} // namespace

bool ParseCrossingRule(const std::string &text, CrossingRule *rule, std::string *error) {
    std::size_t op = text.find_first_of("<>");
    if (op == std::string::npos) {
        *error = "'" + CleanText(text, Controls::ToSpace) + "' is not FIELD OP NUMBER (OP one of > >= < <=)";
        return false;
    }
    CrossingRule read;
    read.field = Trimmed(text.substr(0, op));
    bool orEqual = op + 1 < text.size() && text[op + 1] == '=';
    read.comparison = text[op] == '>' ? (orEqual ? Comparison::AtLeast : Comparison::Above)
                                      : (orEqual ? Comparison::AtMost : Comparison::Below);
    std::string number = Trimmed(text.substr(op + (orEqual ? 2 : 1)));
    double bound = 0;
    if (read.field.empty() || read.field.back() == '=' || read.field.back() == '!' || number.empty() || LeadingNumber(number, 0, &bound) != number.size() ||
        !std::isfinite(bound)) {
        *error = "'" + CleanText(text, Controls::ToSpace) + "' is not FIELD OP NUMBER (OP one of > >= < <=)";
        return false;
    }
    read.bound = bound;
    static const char *const kOps[] = {">", ">=", "<", "<="};
    read.text = read.field + " " + kOps[static_cast<int>(read.comparison)] + " " + number;
    *rule = std::move(read);
    return true;
}

std::optional<double> FieldNumber(const Fields &fields, const std::string &field,
                                  std::pair<std::string, std::string> *found) {
    for (const auto &[key, value] : fields) {
        std::size_t from = std::string::npos;
        if (key == field || UntranslatedText(key) == field)
            from = 0;
        else if (value.size() > field.size() && value.compare(0, field.size(), field) == 0 &&
                 value[field.size()] == ' ')
            from = field.size();
        if (from == std::string::npos)
            continue;
        for (std::size_t i = from; i < value.size(); ++i) {
            double number = 0;
            bool signOrDigit = (value[i] >= '0' && value[i] <= '9') || value[i] == '-' || value[i] == '+';
            if (signOrDigit && LeadingNumber(value, i, &number) > 0) {
                if (found != nullptr)
                    *found = {key, value};
                return number;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool RuleHolds(const CrossingRule &rule, double value) {
    switch (rule.comparison) {
    case Comparison::Above:
        return value > rule.bound;
    case Comparison::AtLeast:
        return value >= rule.bound;
    case Comparison::Below:
        return value < rule.bound;
    case Comparison::AtMost:
        return value <= rule.bound;
    }
    return false;
}
