#include "setting_checks.h"

#include <algorithm>

#include "known_modules.h"
#include "module_binding.h"
#include "sanitize.h"
#include "suggestion.h"
#include "template.h"
#include "translation.h"

void CheckTemplateKeys(const InstanceConfig &instance, const std::string &tmpl, const std::string &origin,
                       std::vector<std::string> *warnings) {
    const KnownModule *known = FindKnownModule(ModuleName(instance.module));
    if (known == nullptr || known->fieldKeys.empty())
        return;
    for (const std::string &key : TemplateFieldKeys(tmpl)) {
        // a key may be written in the user's language, as the fields show it
        auto names = [&key](const std::string &field) { return key == field || key == HostText(field.c_str()); };
        if (std::any_of(known->fieldKeys.begin(), known->fieldKeys.end(), names))
            continue;
        warnings->push_back(origin + ": [" + instance.name + "] " +
                            Printed(HostText("the template's {%s} is no field of %s, so it shows nothing"),
                                    CleanText(key, Controls::ToSpace).c_str(), known->name) +
                            SuggestionText(key, known->fieldKeys, "{", "}"));
    }
}

void CheckSettings(const InstanceConfig &instance, std::vector<std::string> *warnings) {
    if (!instance.tmpl.empty())
        CheckTemplateKeys(instance, instance.tmpl, instance.templateOrigin, warnings);
    const KnownModule *known = FindKnownModule(ModuleName(instance.module));
    for (const Setting &setting : instance.settings) {
        std::string who = setting.origin + ": [" + instance.name + "] ";
        std::string key = CleanText(setting.key, Controls::ToSpace);
        std::string value = CleanText(setting.value, Controls::ToSpace);
        if (ToUtf8(setting.value) != setting.value)
            warnings->push_back(who + key + " = '" + value +
                                "' is not UTF-8 and is read as windows-1251 (write it in UTF-8)");
        if (known == nullptr)
            continue;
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
            warnings->push_back(who + key + " is " + std::to_string(setting.value.size()) + " bytes long; " +
                                known->name + " keeps the first " + std::to_string(read->room) + ": '" +
                                CleanText(setting.value.substr(0, Utf8Prefix(setting.value.c_str(), read->room)), Controls::ToSpace) + "'");
        }
    }
}
