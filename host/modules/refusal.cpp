/*
 * Builds the one message a user reads when a module's Init fails, starting with the place in the
 * configuration to look at. InitRefusal sorts by the result code; bad settings of a known module
 * go on to KnownRefusal, which can say what each key must hold, while other modules get just the
 * list of keys they were given. Nothing is stored between calls.
 */
#include "refusal.h"

#include "known_modules.h"
#include "module_binding.h"
#include "plugin.h"
#include "sanitize.h"
#include "translation.h"

namespace {

std::string Shown(const std::string &text) { return CleanText(text, Controls::ToSpace); }

// Tries the most exact message first: the one refused key, then a missing main key, then every
// recognised key with its value. A refused key that FindKnownKey does not find falls through to
// the later two.
std::string KnownRefusal(const InstanceConfig &config, const KnownModule &known, const Setting *refused) {
    std::string name = "[" + config.name + "] ";
    if (const KnownKey *key = refused != nullptr ? FindKnownKey(known, refused->key) : nullptr)
        return refused->origin + ": " + name +
               Printed(HostText("%s = '%s': %s refused it (%s)"), Shown(refused->key).c_str(),
                       Shown(refused->value).c_str(), known.name, HostText(key->holds));
    // given and keys run in parallel: keys[i] describes the setting given[i].
    std::vector<const Setting *> given;
    std::vector<const KnownKey *> keys;
    bool primaryGiven = false;
    for (const Setting &setting : config.settings) {
        const KnownKey *key = FindKnownKey(known, setting.key);
        if (key == nullptr)
            continue;
        given.push_back(&setting);
        keys.push_back(key);
        // The first key is recognised by its address, so FindKnownKey has to return a pointer into
        // known.keys, not to a copy.
        primaryGiven = primaryGiven || key == &known.keys.front() || key->insteadOfFirst;
    }
    if (!primaryGiven) {
        const KnownKey &key = known.keys.front();
        std::string example = known.example; // one line of the message: its keys joined by ", "
        // Drops the section header line, so "[a]\nx = 1\ny = 2" ends up as "x = 1, y = 2". Without
        // a line break npos + 1 wraps to 0 and the text stays whole.
        example = example.substr(example.find('\n') + 1);
        for (std::size_t at = example.find('\n'); at != std::string::npos; at = example.find('\n', at))
            example.replace(at, 1, ", ");
        return config.origin + ": " + name +
               Printed(HostText("%s needs %s (%s), for example %s"), known.name, key.name.c_str(),
                       HostText(key.holds), example.c_str());
    }
    std::string values, holds;
    for (std::size_t i = 0; i < given.size(); ++i) {
        values += (i > 0 ? ", " : "") + Shown(given[i]->key) + " = '" + Shown(given[i]->value) + "'";
        holds += (i > 0 ? "; " : "") + (given.size() > 1 ? keys[i]->name + ": " : std::string()) +
                 HostText(keys[i]->holds);
    }
    // given cannot be empty here, because primaryGiven becomes true only after a setting was added
    // to it. With several settings the message carries the place of the first.
    return given.front()->origin + ": " + name + values + ": " +
           Printed(given.size() > 1 ? HostText("%s refused them (%s)") : HostText("%s refused it (%s)"), known.name,
                   holds.c_str());
}

} // namespace

std::string InitRefusal(const InstanceConfig &config, uint32_t result, const Setting *refused) {
    std::string who = config.origin + ": [" + config.name + "] " + Shown(config.module);
    if (result == INIT_BAD_SETTINGS) {
        // config.module may be a path, so it is cut down to the bare name before the lookup.
        if (const KnownModule *known = FindKnownModule(ModuleName(config.module)))
            return KnownRefusal(config, *known, refused);
        std::string keys;
        for (const Setting &setting : config.settings)
            keys += (keys.empty() ? "" : ", ") + Shown(setting.key);
        // With no settings there is no line to point at, so the instance's own origin stands in.
        std::string where = config.settings.empty() ? config.origin : config.settings.front().origin;
        return where + ": [" + config.name + "] " + Shown(config.module) + " " +
               (keys.empty() ? std::string(HostText("refused its settings as missing or invalid (Init returned 2); "
                                                    "it was given no settings"))
                             : Printed(HostText("refused its settings as missing or invalid (Init returned 2); it "
                                                "was given the keys %s"),
                                       keys.c_str()));
    }
    if (result == INIT_NO_RESOURCE)
        return who + " " + HostText("could not start: a resource was not available (Init returned 1)");
    return who + " " + Printed(HostText("could not start (Init returned %u)"), static_cast<unsigned>(result));
}
