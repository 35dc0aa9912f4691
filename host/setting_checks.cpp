/*
 * Compares an instance's configuration with the tables of known modules and appends a warning for
 * what would not work as written; the configuration itself is left unchanged. CheckSettings looks
 * at encoding, key names and lengths, CheckValueRules at the fields named by the color and class
 * rules. The keys, values and rule fields that a warning quotes pass through CleanText first, so a
 * line break in one cannot split the message.
 */
#include "setting_checks.h"

#include <strings.h>

#include "known_fields.h"
#include "known_modules.h"
#include "module_binding.h"
#include "sanitize.h"
#include "translation.h"

void CheckSettings(const InstanceConfig &instance, std::vector<std::string> *warnings) {
    const KnownModule *known = FindKnownModule(ModuleName(instance.module));
    for (const Setting &setting : instance.settings) {
        std::string who = setting.origin + ": [" + instance.name + "] ";
        std::string key = CleanText(setting.key, Controls::ToSpace);
        std::string value = CleanText(setting.value, Controls::ToSpace);
        // ToUtf8 returns valid UTF-8 unchanged, so a difference means the value had to be
        // converted.
        if (ToUtf8(setting.value) != setting.value)
            warnings->push_back(who + key + " = '" + value +
                                "' is not UTF-8 and is read as windows-1251 (write it in UTF-8)");
        // The encoding check needs no table, but the checks below do, so an unknown module stops
        // here.
        if (known == nullptr)
            continue;
        const KnownKey *read = FindKnownKey(*known, setting.key);
        if (read == nullptr) {
            warnings->push_back(who + known->name + " does not read '" + key + "' (" + known->settingsHelp + ")");
        } else if (read->room > 0 && setting.value.size() > read->room) {
            // The room counts bytes, not characters: with a room of 15, eight two-byte Cyrillic
            // letters make 16 bytes and bring this warning. A room of 0 sets no limit to check.
            warnings->push_back(who + key + " is " + std::to_string(setting.value.size()) + " bytes long; " +
                                known->name + " keeps the first " + std::to_string(read->room) + ": '" +
                                CleanText(setting.value.substr(0, Utf8Prefix(setting.value.c_str(), read->room)), Controls::ToSpace) + "'");
        }
    }
}

void CheckValueRules(const InstanceConfig &instance, std::vector<std::string> *warnings) {
    const std::vector<std::string_view> *fields = KnownFields(ModuleName(instance.module));
    // Without a field list no rule can be judged, so none is warned about.
    if (fields == nullptr)
        return;
    for (const auto *rules : {&instance.colorRules, &instance.classRules}) {
        for (const ValueRule &rule : *rules) {
            bool known = false;
            for (std::string_view field : *fields)
                known = known || field == rule.rule.field;
            std::string module = ModuleName(instance.module);
            // The condition is looked up only for a field the module has. Such a field is settled
            // in this block, and the continue keeps it from the warning about unknown fields.
            if (const FieldCondition *condition = known ? ConditionOfField(module, rule.rule.field) : nullptr) {
                bool asked = false;
                for (const Setting &setting : instance.settings) {
                    // Case is ignored in the key. The lengths are compared first because
                    // strncasecmp stops at the condition's length and would accept a longer key
                    // that begins the same way.
                    bool key = setting.key.size() == condition->key.size() &&
                               strncasecmp(setting.key.c_str(), condition->key.data(), condition->key.size()) == 0;
                    // One setting with this key and a listed value is enough; the value has to
                    // match exactly, case included.
                    for (std::string_view value : condition->values)
                        asked = asked || (key && setting.value == value);
                }
                if (!asked)
                    warnings->push_back(rule.origin + ": [" + instance.name + "] " + module + " reports '" +
                                        CleanText(rule.rule.field, Controls::ToSpace) + "' only with " +
                                        std::string(condition->help) + ", so the rule never holds");
                continue;
            }
            if (known)
                continue;
            std::string list;
            for (std::string_view field : *fields)
                list += (list.empty() ? "" : ", ") + std::string(field);
            warnings->push_back(rule.origin + ": [" + instance.name + "] " + ModuleName(instance.module) +
                                " has no field '" + CleanText(rule.rule.field, Controls::ToSpace) +
                                "', so the rule never holds (its fields: " + list + ")");
        }
    }
}
