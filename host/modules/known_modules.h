// What infohost knows about the family's modules: the settings each reads,
// the fields it reports, the variable that points it at another server.
// Modules it does not know still run; they only get plainer messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A settings key a module reads: how many bytes of its value the module
// keeps (0: any longer value is refused anyway) and what it must hold.
struct KnownKey {
    std::string name;
    std::size_t room;
    const char *holds; // "four letters, a station code"
    bool insteadOfFirst = false; // configures the instance in place of the module's first key
};

struct KnownModule {
    const char *name;
    std::vector<KnownKey> keys;    // the settings keys it reads, in the order it reads them
    const char *settingsHelp;      // what those keys hold
    const char *fieldsHelp;        // the fields it reports
    const char *example;           // a config section body
    const char *shortTemplate;     // the default short text
    const char *hostVariable;      // HOST[:PORT] override
    // Every key of the fields it reports; empty when they depend on the
    // reply (obsfeed's report lines, ratefeed's currencies).
    std::vector<std::string> fieldKeys = {};
};

// nullptr for a module infohost does not know.
const KnownModule *FindKnownModule(std::string_view name);

// The key of module that name stands for (keys compare regardless of case,
// as the field lists do); nullptr when it reads no such key.
const KnownKey *FindKnownKey(const KnownModule &module, std::string_view name);

// The known modules, in a fixed order.
const std::vector<KnownModule> &KnownModules();

// An override variable that is set must be HOST or HOST:PORT (port 1 to
// 65535), else the module would quietly ask the real service. False with
// the reason in *error.
bool CheckHostOverride(const KnownModule &module, std::string *error);

// value of key as infohost hands it to module: ratefeed's cbr.list with
// its codes in capitals and commas or semicolons as blanks, since the
// module takes only the bank's own spelling ("usd,eur" is USD EUR); any
// other value as it stands.
std::string ValueForModule(std::string_view module, std::string_view key, const std::string &value);

// The setting a known module reports a field under only when it is given
// ("air" for meteocast's air fields): its key and the values that ask for
// the field.
struct FieldCondition {
    std::string_view key;
    std::vector<std::string_view> values;
    std::string_view help; // "air = eu or us"
};
// nullptr when the field comes whatever the settings.
const FieldCondition *ConditionOfField(std::string_view module, std::string_view field);
