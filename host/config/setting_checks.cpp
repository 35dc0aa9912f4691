/*
 * Compares one instance's template, settings, and colour and class rules with what is known of its
 * module, and words a warning for each mismatch. CheckSettings walks the settings and hands the
 * template to CheckTemplateKeys and ratefeed values to CheckCurrencyCodes; CheckValueRules is a
 * separate pass over the rules. The checks only append to the caller's list: the instance is
 * const, and nothing is corrected or refused. A module that FindKnownModule does not know gets the
 * UTF-8 check alone, since there is nothing to compare its keys with.
 */
#include "setting_checks.h"

#include <algorithm>
#include <strings.h>
#include <string_view>

#include "known_modules.h"
#include "module_binding.h"
#include "sanitize.h"
#include "suggestion.h"
#include "template.h"
#include "translation.h"

// The text and its origin are arguments of their own, so a template that is not instance.tmpl can
// be checked against the same module; the instance supplies the module and the name in the
// message.
void CheckTemplateKeys(const InstanceConfig &instance, const std::string &tmpl, const std::string &origin,
                       std::vector<std::string> *warnings) {
    const KnownModule *known = FindKnownModule(ModuleName(instance.module));
    // Without a list of fields nothing can be called unknown; going on with an empty list would
    // report every key of the template.
    if (known == nullptr || known->fieldKeys.empty())
        return;
    for (const std::string &key : TemplateFieldKeys(tmpl)) {
        // a key may be written in the user's language, as the fields show it
        auto names = [&key](const std::string &field) { return key == field || key == HostText(field.c_str()); };
        // The comparison is exact, case included: a key passes as the field's own name or as its
        // translation, and anything else is reported.
        if (std::any_of(known->fieldKeys.begin(), known->fieldKeys.end(), names))
            continue;
        // The suggestion is sought among the untranslated field names and lists those, each in
        // braces as a template writes it.
        warnings->push_back(origin + ": [" + instance.name + "] " +
                            Printed(HostText("the template's {%s} is no field of %s, so it shows nothing"),
                                    CleanText(key, Controls::ToSpace).c_str(), known->name) +
                            SuggestionText(key, known->fieldKeys, "{", "}"));
    }
}

namespace {

// ratefeed keeps the first three characters of each of the first twenty
// codes: what it would drop in silence is named.
void CheckCurrencyCodes(const std::string &codes, const std::string &who, std::vector<std::string> *warnings) {
    // The message for dropped codes spells out the number 20, so the two must change together.
    constexpr std::size_t kMaxCodes = 20;
    // A list that starts with '*' is not taken apart, so neither of the warnings below can come
    // from it.
    if (!codes.empty() && codes.front() == '*')
        return;
    std::vector<std::string> tokens;
    // Only blanks separate codes, and a run of them counts as one. After the last code, end is
    // npos; at takes that value, the next search finds nothing and the loop ends.
    for (std::size_t at = codes.find_first_not_of(' '); at != std::string::npos;
         at = codes.find_first_not_of(' ', at)) {
        std::size_t end = codes.find(' ', at);
        tokens.push_back(codes.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    // Codes past the limit are left to the next warning, so that none is named twice. In "USD
    // EURO" the second has four bytes and is reported as read 'EUR'.
    for (std::size_t i = 0; i < tokens.size() && i < kMaxCodes; ++i) {
        if (tokens[i].size() > 3)
            warnings->push_back(who + Printed(HostText("cbr.list: '%s' is longer than a code; ratefeed reads '%s'"),
                                              CleanText(tokens[i], Controls::ToSpace).c_str(),
                                              CleanText(tokens[i].substr(0, 3), Controls::ToSpace).c_str()));
    }
    // With 22 codes the last two, at indexes 20 and 21, are joined by a blank and named in one
    // warning.
    if (tokens.size() > kMaxCodes) {
        std::string dropped;
        for (std::size_t i = kMaxCodes; i < tokens.size(); ++i)
            dropped += (dropped.empty() ? "" : " ") + tokens[i];
        warnings->push_back(who + Printed(HostText("cbr.list: ratefeed reads the first 20 codes and leaves out %s"),
                                          CleanText(dropped, Controls::ToSpace).c_str()));
    }
}

} // namespace

// One setting can give several warnings, in the order of the checks below. Key and value are
// cleaned for the messages only; the checks themselves use the raw text, whose bytes and length
// are what count.
void CheckSettings(const InstanceConfig &instance, std::vector<std::string> *warnings) {
    if (!instance.tmpl.empty())
        CheckTemplateKeys(instance, instance.tmpl, instance.templateOrigin, warnings);
    const KnownModule *known = FindKnownModule(ModuleName(instance.module));
    for (const Setting &setting : instance.settings) {
        std::string who = setting.origin + ": [" + instance.name + "] ";
        std::string key = CleanText(setting.key, Controls::ToSpace);
        std::string value = CleanText(setting.value, Controls::ToSpace);
        // ToUtf8 is used as a test: a result that differs from the value means that it had to be
        // converted. This comes before the test for a known module because it needs no key table.
        if (ToUtf8(setting.value) != setting.value)
            warnings->push_back(who + Printed(HostText("%s = '%s' is not UTF-8 and is read as windows-1251 (write it "
                                                       "in UTF-8)"),
                                              key.c_str(), value.c_str()));
        if (known == nullptr)
            continue;
        // A null result means the module has no such key. The length check hangs on the else
        // branch because it needs the entry's room.
        const KnownKey *read = FindKnownKey(*known, setting.key);
        if (read == nullptr) {
            std::vector<std::string> names;
            for (const KnownKey &k : known->keys)
                names.push_back(k.name);
            std::string near = NearestName(setting.key, names);
            warnings->push_back(who + Printed(HostText("%s does not read '%s'"), known->name, key.c_str()) +
                                (near.empty() ? "" : "; " + Printed(HostText("did you mean %s?"), ("'" + near + "'").c_str())) +
                                " (" + HostText(known->settingsHelp) + ")");
        } else if (read->room > 0 && setting.value.size() > read->room) {
            // room counts bytes, not characters, and 0 turns the check off. With a room of 8, a
            // value of 8 bytes passes and one of 9 is reported. Utf8Prefix gives the length of the
            // part to quote, so the quoted text can be shorter than room.
            std::string kept =
                CleanText(setting.value.substr(0, Utf8Prefix(setting.value.c_str(), read->room)), Controls::ToSpace);
            warnings->push_back(who + Printed(HostText("%s is %zu bytes long; %s keeps the first %zu: '%s'"),
                                              key.c_str(), setting.value.size(), known->name, read->room,
                                              kept.c_str()));
        }
        if (read != nullptr && std::string_view(known->name) == "ratefeed")
            CheckCurrencyCodes(ValueForModule(known->name, setting.key, setting.value), who, warnings);
    }
}

// Needs a fixed list of fields, as CheckTemplateKeys does. Each rule gets at most one warning:
// either its field is unknown, or the field exists but depends on a setting that the instance does
// not have.
void CheckValueRules(const InstanceConfig &instance, std::vector<std::string> *warnings) {
    const KnownModule *known = FindKnownModule(ModuleName(instance.module));
    if (known == nullptr || known->fieldKeys.empty())
        return;
    // Both lists hold the same type of rule, so one loop over their addresses treats them alike
    // without copying them.
    for (const auto *rules : {&instance.colorRules, &instance.classRules}) {
        for (const ValueRule &rule : *rules) {
            const std::vector<std::string> &fields = known->fieldKeys;
            if (std::find(fields.begin(), fields.end(), rule.rule.field) != fields.end()) {
                // A null condition means no setting is known to govern the field, and the rule
                // passes without a warning.
                if (const FieldCondition *condition = ConditionOfField(known->name, rule.rule.field)) {
                    bool asked = false;
                    for (const Setting &setting : instance.settings) {
                        // The sizes are compared first, so a key that merely begins like the
                        // condition's key does not match, and strncasecmp stays within both texts.
                        // The key ignores case, but the value must match exactly; one matching
                        // setting is enough.
                        bool key = setting.key.size() == condition->key.size() &&
                                   strncasecmp(setting.key.c_str(), condition->key.data(), condition->key.size()) == 0;
                        for (std::string_view value : condition->values)
                            asked = asked || (key && setting.value == value);
                    }
                    if (!asked)
                        warnings->push_back(rule.origin + ": [" + instance.name + "] " +
                                            Printed(HostText("%s reports '%s' only with %s, so the rule never holds"),
                                                    known->name, CleanText(rule.rule.field, Controls::ToSpace).c_str(),
                                                    std::string(condition->help).c_str()));
                }
                // The field exists, so the warning below, for unknown fields, must not be reached.
                continue;
            }
            std::string list;
            for (const std::string &field : fields)
                list += (list.empty() ? "" : ", ") + field;
            warnings->push_back(rule.origin + ": [" + instance.name + "] " +
                                Printed(HostText("%s has no field '%s', so the rule never holds (its fields: %s)"),
                                        known->name, CleanText(rule.rule.field, Controls::ToSpace).c_str(),
                                        list.c_str()));
        }
    }
}
