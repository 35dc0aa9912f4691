/*
 * Expands short-text templates and looks up the field values they name. ScanTemplate is the one
 * parser: it hands literal runs and placeholder names, in order, to two callbacks. ExpandTemplate
 * uses it to build the text, resolving names through Placeholder, and TemplateFieldKeys uses it to
 * list the fields a template reads. Both split "Key@N" with SplitStep, so they agree on what the
 * key is.
 */
#include "template.h"

#include <cstdlib>
#include <functional>
#include <strings.h>

#include "icons.h"
#include "sanitize.h"
#include "translation.h"

namespace {

// Accepts the label as stored or its untranslated form, so a template keeps working when the
// language changes.
bool KeyMatches(const std::string &fieldKey, const std::string &key) {
    return fieldKey == key || UntranslatedText(fieldKey) == key;
}

// "Key@N" as the key and step N (at least 1); anything else is a key alone.
void SplitStep(const std::string &placeholder, std::string *key, int *step) {
    *key = placeholder;
    *step = 0;
    // At most three digits may follow the last "@": "Wind@12" is Wind in step 12, while
    // "Wind@1000", "Wind@" and "Wind@x" stay whole as keys. The limit also keeps atoi within
    // range.
    std::size_t at = placeholder.rfind('@');
    if (at == std::string::npos || at + 1 == placeholder.size() || placeholder.size() - at > 4 ||
        placeholder.find_first_not_of("0123456789", at + 1) != std::string::npos)
        return;
    int n = std::atoi(placeholder.c_str() + at + 1);
    // "Wind@0" stays a key too, since step 0 means any step to FieldValue.
    if (n < 1)
        return;
    *key = placeholder.substr(0, at);
    *step = n;
}

// ratefeed's values are "USD 78,7384 rub": {USD} (any case) is the number
// alone of the currency with that code.
std::string RateOf(const Fields &fields, const std::string &code) {
    if (code.size() != 3)
        return {};
    for (const auto &[k, v] : fields) {
        // The length test comes first: it makes v[3] readable and ensures something follows the
        // blank.
        if (v.size() > 4 && v[3] == ' ' && strncasecmp(v.c_str(), code.c_str(), 3) == 0) {
            // In "USD 78,7384 rub" the number starts at 4 and the next blank is at 11, so seven
            // characters are taken; without a second blank the rest of the value is.
            std::size_t end = v.find(' ', 4);
            return v.substr(4, end == std::string::npos ? std::string::npos : end - 4);
        }
    }
    return {};
}

// The fixed names are tested before the step is split off, so they win over a field with the same
// label. An unknown name gives an empty text, not an error.
std::string Placeholder(const std::string &placeholder, const InstanceView &view, std::time_t now, IconSet icons) {
    if (placeholder == "name")
        return view.name;
    if (placeholder == "status")
        return StatusName(StatusOf(view));
    if (placeholder == "age")
        return view.fetched != 0 ? AgeText(view.fetched, now) : std::string();
    std::string key;
    int step;
    SplitStep(placeholder, &key, &step);
    if (key == "icon")
        return IconOf(view, step, icons);
    if (key == "-")
        return {};
    const std::string *value = FieldValue(view.fields, key, step);
    // The rate is only a fallback, and a step in the placeholder has no effect on it.
    if (value == nullptr && view.module == "ratefeed")
        return RateOf(view.fields, key);
    return value != nullptr ? *value : std::string();
}

} // namespace

// The pointer leads into fields and holds only as long as they are unchanged. Each separator
// starts the next step: with Wind 3, a separator, Wind 5, step 2 gives 5 and step 0 gives 3.
const std::string *FieldValue(const Fields &fields, const std::string &key, int step) {
    int current = 1;
    for (const auto &[k, v] : fields) {
        if (k == "-") {
            ++current;
            continue;
        }
        if ((step == 0 || step == current) && KeyMatches(k, key))
            return &v;
    }
    return nullptr;
}

void ScanTemplate(const std::string &tmpl, const std::function<void(const std::string &)> &literalText,
                  const std::function<void(const std::string &)> &placeholder) {
    std::string literal;
    auto flushLiteral = [&] {
        if (!literal.empty())
            literalText(literal);
        literal.clear();
    };
    for (std::size_t i = 0; i < tmpl.size();) {
        char c = tmpl[i];
        // Doubled braces are tested before placeholders: "{{{Wind}}}" gives the literal "{", the
        // placeholder Wind and the literal "}".
        bool doubled = i + 1 < tmpl.size() && tmpl[i + 1] == c;
        if ((c == '{' || c == '}') && doubled) {
            literal += c;
            i += 2;
            continue;
        }
        if (c == '%' && i + 1 < tmpl.size() && tmpl[i + 1] == '{') { // a polybar tag, whole
            // The tag is copied up to its first "}", so its braces are not read as a placeholder;
            // an unclosed tag takes the rest of the template.
            std::size_t close = tmpl.find('}', i + 2);
            std::size_t end = close == std::string::npos ? tmpl.size() : close + 1;
            literal.append(tmpl, i, end - i);
            i = end;
            continue;
        }
        // A lone "}" or a "{" that is never closed has no placeholder to give and is kept as a
        // literal character.
        std::size_t close = c == '{' ? tmpl.find('}', i + 1) : std::string::npos;
        if (close == std::string::npos) {
            literal += c;
            ++i;
            continue;
        }
        // The text gathered so far must go out first, or the pieces would arrive out of order.
        flushLiteral();
        placeholder(tmpl.substr(i + 1, close - i - 1));
        i = close + 1;
    }
    flushLiteral();
}

std::string ExpandTemplate(const std::string &tmpl, const InstanceView &view, std::time_t now, IconSet icons,
                           Escape escape) {
    std::string out;
    bool noIcon = false; // the last placeholder was an {icon} that gave nothing
    ScanTemplate(
        tmpl,
        [&](const std::string &literal) {
            // "{icon} {Temperature}" without icons: no blank left for the icon
            std::string text = CleanText(literal, Controls::ToSpace);
            // The blank goes only where it would lead the text or double another: in "{Wind}{icon}
            // now" it stays, because out ends in the wind value.
            if (noIcon && !text.empty() && text.front() == ' ' && (out.empty() || out.back() == ' '))
                text.erase(0, 1);
            out += text;
            noIcon = false;
        },
        [&](const std::string &placeholder) {
            std::string value = Placeholder(placeholder, view, now, icons);
            // A prefix test, so that "icon@2" counts as well.
            noIcon = value.empty() && placeholder.rfind("icon", 0) == 0;
            out += escape(CleanText(value, Controls::ToSpace));
        });
    if (noIcon && !out.empty() && out.back() == ' ') // "{Temperature} {icon}"
        out.pop_back();
    return out;
}

// Keys come in template order, and a key named twice is listed twice.
std::vector<std::string> TemplateFieldKeys(const std::string &tmpl) {
    std::vector<std::string> keys;
    ScanTemplate(
        tmpl, [](const std::string &) {},
        [&keys](const std::string &placeholder) {
            std::string key;
            int step;
            SplitStep(placeholder, &key, &step);
            if (key != "name" && key != "status" && key != "age" && key != "icon" && key != "-")
                keys.push_back(key);
        });
    return keys;
}
