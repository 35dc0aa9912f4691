/*
 * Parses threshold rules on a result's fields and tests them against the fields' text.
 * ParseValueRule splits off the value and hands the rest to ParseFieldRule, which stores field,
 * operator and bound. FirstHolding later walks the rules in order: RuleHolds finds the field,
 * NumberInValue extracts a number from its text, and Compares sets it against the bound. Both
 * numbers go through PlainDecimal, so the same digits give the same double in a rule and in a
 * value, whatever the locale.
 */
#include "field_rule.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include <locale.h>

#include "translation.h"

namespace {

std::string_view Trimmed(std::string_view text) {
    std::size_t begin = text.find_first_not_of(" \t");
    // For text of blanks alone begin is npos, and the substr below would throw.
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [begin, end) as a plain decimal: an optional '-', digits and an optional
// fraction after a point, nothing else. Read in the C locale whatever the
// user's, by the C library (the C++ library's floating from_chars would
// bring libm into every start for its rounding-mode calls).
bool PlainDecimal(const char *begin, const char *end, double *value) {
    const char *at = begin;
    if (at != end && *at == '-')
        ++at;
    // Digits before and after the point count together: "5." and ".5" pass, "-" and "." fail with
    // none. "1e5" stops at the 'e', short of end, and fails too.
    std::size_t digits = 0;
    while (at != end && IsDigit(*at)) {
        ++at;
        ++digits;
    }
    if (at != end && *at == '.') {
        ++at;
        while (at != end && IsDigit(*at)) {
            ++at;
            ++digits;
        }
    }
    if (digits == 0 || at != end)
        return false;
    // Made at the first use and kept while the program runs; a failed newlocale is kept as well,
    // and no number is read after it.
    static const locale_t kPlain = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    if (kPlain == static_cast<locale_t>(nullptr))
        return false;
    // strtod_l needs a closing NUL, which the range [begin, end) does not promise.
    const std::string text(begin, end);
    char *stop = nullptr;
    *value = strtod_l(text.c_str(), &stop, kPlain);
    return stop == text.c_str() + text.size();
}

} // namespace

bool ParseFieldRule(std::string_view text, FieldRule *rule, std::string *error) {
    std::size_t at = text.find_first_of("<>=!");
    if (at == std::string_view::npos) {
        *error = Printed(HostText("'%s' has no comparison (FIELD < NUMBER, with < <= > >= = or !=)"),
                         std::string(Trimmed(text)).c_str());
        return false;
    }
    std::string_view field = Trimmed(text.substr(0, at));
    // The first entry that matches as a prefix wins, so the two-character operators must come
    // first: with "<" ahead of "<=", "<= 5" would leave "= 5" as the number.
    static const std::pair<std::string_view, Comparison> kOperators[] = {
        {"<=", Comparison::LessOrEqual}, {">=", Comparison::GreaterOrEqual}, {"==", Comparison::Equal},
        {"!=", Comparison::NotEqual},    {"<", Comparison::Less},            {">", Comparison::Greater},
        {"=", Comparison::Equal},
    };
    std::string_view rest = text.substr(at);
    const std::pair<std::string_view, Comparison> *found = nullptr;
    for (const auto &entry : kOperators) {
        if (rest.substr(0, entry.first.size()) == entry.first) {
            found = &entry;
            break;
        }
    }
    if (field.empty() || found == nullptr) {
        *error = Printed(HostText("'%s' is not FIELD OP NUMBER (as Temperature < 0)"), std::string(Trimmed(text)).c_str());
        return false;
    }
    std::string_view number = Trimmed(rest.substr(found->first.size()));
    std::string written(number); // a decimal comma reads as the point
    // Only the first comma is changed: "0,5" reads as 0.5, while "1,2,3" becomes "1.2,3", which
    // PlainDecimal refuses.
    if (std::size_t comma = written.find(','); comma != std::string::npos)
        written[comma] = '.';
    double value = 0;
    const char *begin = written.data();
    const char *end = written.data() + written.size();
    if (begin != end && *begin == '+')
        ++begin;
    bool read = PlainDecimal(begin, end, &value);
    // Digits beyond a double's range come back as infinity, hence isfinite.
    if (number.empty() || !read || !std::isfinite(value)) {
        *error = Printed(HostText("'%s' in '%s' is not a number"), std::string(number).c_str(),
                         std::string(Trimmed(text)).c_str());
        return false;
    }
    // Written only after every check, so a failed parse leaves *rule as it was.
    rule->field = std::string(field);
    rule->op = found->second;
    rule->number = value;
    return true;
}

bool ParseValueRule(std::string_view text, ValueRule *rule, std::string *error) {
    // The last ':' splits, so a field's name may hold one but the value may not: "T < 0 : a:b"
    // leaves "0 : a" as the number and fails.
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || Trimmed(text.substr(colon + 1)).empty()) {
        *error = Printed(HostText("'%s' gives nothing after a ':' (FIELD OP NUMBER : VALUE)"),
                         std::string(Trimmed(text)).c_str());
        return false;
    }
    if (!ParseFieldRule(text.substr(0, colon), &rule->rule, error))
        return false;
    rule->value = std::string(Trimmed(text.substr(colon + 1)));
    return true;
}

bool NumberInValue(std::string_view value, double *number) {
    std::size_t digit = 0;
    while (digit < value.size() && !IsDigit(value[digit]))
        ++digit;
    if (digit == value.size())
        return false;
    // The size tests come first to keep digit - 1 and digit - 3 from wrapping below zero.
    bool negative = (digit >= 1 && value[digit - 1] == '-') ||
                    (digit >= 3 && value.substr(digit - 3, 3) == "\xE2\x88\x92"); // U+2212
    std::string text;
    std::size_t i = digit;
    while (i < value.size() && IsDigit(value[i]))
        text += value[i++];
    // A point or comma counts only with a digit right after it: "4, 5" gives 4.
    if (i + 1 < value.size() && (value[i] == '.' || value[i] == ',') && IsDigit(value[i + 1])) {
        text += '.';
        ++i;
        while (i < value.size() && IsDigit(value[i]))
            text += value[i++];
    }
    double parsed = 0;
    if (!PlainDecimal(text.data(), text.data() + text.size(), &parsed) || !std::isfinite(parsed))
        return false;
    *number = negative ? -parsed : parsed;
    return true;
}

bool RuleHolds(const FieldRule &rule, const RuleFields &fields) {
    for (const auto &[key, value] : fields) {
        if (key != rule.field)
            continue;
        double number = 0;
        // The first field of that name decides, even when a later one has the same key. A value
        // without a number fails the rule for != as well.
        return NumberInValue(value, &number) && Compares(rule.op, number, rule.number);
    }
    return false;
}

bool Compares(Comparison op, double number, double bound) {
    switch (op) {
    case Comparison::Less:
        return number < bound;
    case Comparison::LessOrEqual:
        return number <= bound;
    case Comparison::Greater:
        return number > bound;
    case Comparison::GreaterOrEqual:
        return number >= bound;
    case Comparison::Equal:
        return number == bound;
    case Comparison::NotEqual:
        return number != bound;
    }
    return false;
}

std::string FirstHolding(const std::vector<ValueRule> &rules, const RuleFields &fields) {
    // Order is priority: "< 10" placed before "< 0" would also take -5.
    for (const ValueRule &rule : rules) {
        if (RuleHolds(rule.rule, fields))
            return rule.value;
    }
    return {};
}
