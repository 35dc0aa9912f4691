#include "instances.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unordered_map>

#include "ecshttp.h"
#include "host_services.h"
#include "host_words.h"
#include "ini_text.h"
#include "known_modules.h"
#include "os2api.h"
#include "refusal.h"
#include "options.h"
#include "sanitize.h"
#include "suggestion.h"
#include "translation.h"

namespace {

constexpr uint32_t kMaxInstanceSize = 16u << 20; // bytes; more is a damaged PluginInfo
constexpr uint32_t kKeySize = 256;               // bytes, with the terminator
constexpr uint32_t kValueSize = 4096;            // bytes, with the terminator; longer values are cut

// A field list of ecshttp, destroyed with its owner.
class FieldList {
  public:
    FieldList() {
        if (HTTPClntReqFldCreate(&handle_) != 0)
            handle_ = FIELD_LIST_NONE;
    }
    ~FieldList() {
        if (ok())
            HTTPClntReqFldDestroy(handle_);
    }
    FieldList(const FieldList &) = delete;
    FieldList &operator=(const FieldList &) = delete;
    bool ok() const { return handle_ != FIELD_LIST_NONE; }
    uint32_t handle() const { return handle_; }

  private:
    uint32_t handle_ = FIELD_LIST_NONE;
};

// The settings as the field list would hold them set one by one with
// FIELD_SET_REPLACE (a key given again changes the first one's value),
// found in one pass: the list's own search would make it quadratic.
std::vector<std::pair<std::string, std::string>> DistinctSettings(const std::vector<Setting> &settings,
                                                                  std::string_view module) {
    std::vector<std::pair<std::string, std::string>> distinct;
    std::unordered_map<std::string, std::size_t> at; // ASCII lower case, as the list compares keys
    for (const Setting &setting : settings) {
        std::string folded = setting.key;
        for (char &c : folded)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto [found, added] = at.emplace(folded, distinct.size());
        std::string value = ValueForModule(module, setting.key, setting.value);
        if (added)
            distinct.emplace_back(setting.key, value);
        else
            distinct[found->second].second = value;
    }
    return distinct;
}

// For a module named without a path: the known module it may be a slip
// of, and on the command line the command too ("infohost chek").
std::string ModuleSuggestion(const InstanceConfig &config) {
    if (config.module.find('/') != std::string::npos)
        return {};
    std::vector<std::string> names;
    for (const KnownModule &known : KnownModules())
        names.push_back(known.name);
    std::string command =
        config.origin == CommandLineOrigin() ? NearestName(config.module, CommandNames()) : std::string();
    if (!command.empty())
        return "; " + Printed(HostText("did you mean the command %s?"), command.c_str());
    std::string text = SuggestionText(config.module, names, "", "");
    return text;
}

// A connection's failure followed by the host it was asked of, as curl
// names it: "Host not found: geocoding-api.open-meteo.com". The request
// was this thread's last one, made in the Update just ended.
std::string WithHost(const std::string &error) {
    char host[300] = "";
    if (!IsConnectionError(error) || HTTPClntLastHost(host, sizeof host) != 0 || host[0] == '\0')
        return error;
    return error + ": " + host;
}

// Whether Init takes these settings: a trial instance, ended at once.
// Init only reads its settings (the first download waits for Update).
bool InitTakes(const EntryPoints &entries, uint32_t instanceSize, const std::vector<Setting> &settings,
               std::string_view module) {
    FieldList list;
    if (!list.ok())
        return false;
    for (const auto &[key, value] : DistinctSettings(settings, module))
        HTTPClntReqFldSet(list.handle(), key.c_str(), value.c_str(), FIELD_SET_APPEND);
    void *block = std::calloc(1, instanceSize > 0 ? instanceSize : 1);
    if (block == nullptr)
        return false;
    bool taken = entries.Init(list.handle(), block) == INIT_READY;
    if (taken)
        entries.Done(block);
    std::free(block);
    return taken;
}

// Of the keys a known module reads, the one whose value it refused: the
// one without which Init takes the rest. nullptr when no one key is to
// blame (two refused values, or a key missing).
const Setting *RefusedSetting(const EntryPoints &entries, uint32_t instanceSize, const InstanceConfig &config) {
    const KnownModule *known = FindKnownModule(ModuleName(config.module));
    if (known == nullptr)
        return nullptr;
    std::vector<std::size_t> read; // the settings of keys it reads
    for (std::size_t i = 0; i < config.settings.size(); ++i) {
        if (FindKnownKey(*known, config.settings[i].key) != nullptr)
            read.push_back(i);
    }
    if (read.size() == 1)
        return &config.settings[read.front()];
    for (std::size_t i : read) {
        std::vector<Setting> others = config.settings;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
        if (InitTakes(entries, instanceSize, others, known->name))
            return &config.settings[i];
    }
    return nullptr;
}

} // namespace

struct InstanceSet::Module {
    std::string path;
    LoadedModule loaded;
    const PluginInfo *info = nullptr;
    bool initialised = false;
    bool abandoned = false; // an instance of it is stuck in a call
};

struct InstanceSet::Instance {
    Module *module = nullptr;
    InstanceConfig config;
    void *block = nullptr; // after a successful Init only
    FieldList settings;
    FieldList output;
    InstanceView firstView;
    bool abandoned = false;
};

bool ReadFields(uint32_t list, Fields *fields) {
    fields->clear();
    uint32_t count = 0;
    if (HTTPClntReqFldCount(list, &count) != 0)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        char key[kKeySize];
        char value[kValueSize];
        if (HTTPClntReqFldGetAt(list, i, key, sizeof key, value, sizeof value) != 0)
            return false;
        // Every text from here on is UTF-8, so a value can be joined with
        // the host's own texts (the unit suffix, a template).
        fields->emplace_back(ToUtf8(key), ToUtf8(value));
    }
    return true;
}

InstanceSet::InstanceSet() = default;

InstanceSet::~InstanceSet() { end(); }

void InstanceSet::end() {
    bool anyAbandoned = false;
    for (auto &instance : instances_) {
        if (instance->abandoned) {
            instance->module->abandoned = true;
            anyAbandoned = true;
            continue;
        }
        done(*instance);
    }
    for (auto &module : modules_) {
        if (module->abandoned)
            continue; // a thread still runs its code
        if (module->initialised && module->loaded.entries().DoneModule != nullptr)
            module->loaded.entries().DoneModule();
        module->initialised = false;
    }
    if (anyAbandoned)
        return; // everything stays as it is until the process ends
    instances_.clear();
    modules_.clear();
}

bool InstanceSet::start(const std::vector<InstanceConfig> &instances, const std::string &baseDir,
                        const HostServices *services, std::string *error, int *code) {
    *code = kExitModule;
    // Load every module first: InitModule runs before any instance exists.
    for (const InstanceConfig &config : instances) {
        std::string searched;
        std::string path = LocateModule(config.module, baseDir, &searched);
        std::string where = config.moduleOrigin.empty() ? config.origin : config.moduleOrigin;
        if (path.empty()) {
            *error = where + ": [" + config.name + "] " +
                     Printed(searched.find(',') != std::string::npos || config.module.find('/') == std::string::npos
                                 ? HostText("no module %s in %s")
                                 : HostText("no module %s at %s"),
                             CleanText(config.module, Controls::ToSpace).c_str(), searched.c_str()) +
                     ModuleSuggestion(config);
            return false;
        }
        Module *module = nullptr;
        for (auto &m : modules_) {
            if (m->path == path)
                module = m.get();
        }
        if (module == nullptr) {
            modules_.push_back(std::make_unique<Module>());
            module = modules_.back().get();
            module->path = path;
            std::string why;
            if (!module->loaded.load(path, &why)) {
                *error = where + ": " + why;
                return false;
            }
            module->info = module->loaded.entries().GetInfo();
            if (module->info == nullptr || module->info->instanceSize > kMaxInstanceSize) {
                *error = where + ": module " + path + " gives no usable information (GetInfo)";
                return false;
            }
        }
        auto instance = std::make_unique<Instance>();
        instance->module = module;
        instance->config = config;
        instance->firstView.name = config.name;
        instance->firstView.module = ModuleName(config.module);
        if (const KnownModule *known = FindKnownModule(instance->firstView.module))
            instance->firstView.shortTemplate = known->shortTemplate;
        instances_.push_back(std::move(instance));
    }
    for (auto &module : modules_) {
        if (module->loaded.entries().InitModule != nullptr)
            module->loaded.entries().InitModule(services);
        module->initialised = true;
    }
    for (auto &instance : instances_) {
        if (!instance->settings.ok() || !instance->output.ok()) {
            *error = HostText("cannot create field lists");
            *code = kExitHost;
            return false;
        }
        for (const auto &[key, value] : DistinctSettings(instance->config.settings, instance->firstView.module))
            HTTPClntReqFldSet(instance->settings.handle(), key.c_str(), value.c_str(), FIELD_SET_APPEND);
        if (!init(*instance, error, code))
            return false;
    }
    return true;
}

bool InstanceSet::init(Instance &instance, std::string *error, int *code) {
    // calloc: the block is suitably aligned for any record; never size 0.
    uint32_t size = instance.module->info->instanceSize;
    void *block = std::calloc(1, size > 0 ? size : 1);
    if (block == nullptr) {
        *error = HostText("cannot allocate an instance");
        *code = kExitHost;
        return false;
    }
    uint32_t result = instance.module->loaded.entries().Init(instance.settings.handle(), block);
    if (result != INIT_READY) {
        std::free(block); // no other entry point for this block, not even Done
        const Setting *refused =
            result == INIT_BAD_SETTINGS ? RefusedSetting(instance.module->loaded.entries(), size, instance.config) : nullptr;
        *error = InitRefusal(instance.config, result, refused);
        *code = kExitModule;
        return false;
    }
    instance.block = block;
    return true;
}

bool InstanceSet::recreate(std::size_t i, std::string *error) {
    Instance &instance = *instances_[i];
    done(instance);
    int code = 0;
    return init(instance, error, &code);
}

void InstanceSet::done(Instance &instance) {
    if (instance.block == nullptr)
        return;
    instance.module->loaded.entries().Done(instance.block);
    std::free(instance.block);
    instance.block = nullptr;
}

void InstanceSet::abandon(std::size_t i) { instances_[i]->abandoned = true; }

InstanceView InstanceSet::firstView(std::size_t i) const { return instances_[i]->firstView; }

void InstanceSet::setFirstView(std::size_t i, InstanceView view) { instances_[i]->firstView = std::move(view); }

const InstanceConfig &InstanceSet::configOf(std::size_t i) const { return instances_[i]->config; }

bool Posted(uint32_t semaphore) { return DosWaitEventSem(semaphore, SEM_IMMEDIATE_RETURN) == NO_ERROR; }

int Fail(int code, const std::string &message) {
    std::fprintf(stderr, "infohost: %s\n", message.c_str());
    return code;
}

UpdateOutcome InstanceSet::update(std::size_t i, uint32_t cancel, const DisplayPrefs &prefs, InstanceView *view) {
    Instance &instance = *instances_[i];
    if (instance.block == nullptr)
        return UpdateOutcome::Nothing; // Init refused it again; a retry follows
    const EntryPoints &entries = instance.module->loaded.entries();
    TakeTempFolderFailure(); // a note from an earlier call is not this one's
    uint32_t updated = entries.Update(instance.block, cancel);
    std::string folderFailure = TakeTempFolderFailure();
    if (updated != 1) {
        if (folderFailure.empty())
            return UpdateOutcome::Nothing;
        view->error = folderFailure; // the module saw no file name and fetched nothing
        return UpdateOutcome::Failure;
    }
    HTTPClntReqFldClear(instance.output.handle());
    uint32_t handedOver = entries.GetResult(instance.block, &prefs, instance.output.handle());
    Fields fields;
    bool readable = ReadFields(instance.output.handle(), &fields);
    const std::string *error = nullptr;
    for (const auto &[key, value] : fields) {
        if (key == "ERROR" && error == nullptr)
            error = &value;
    }
    UpdateOutcome outcome = UpdateOutcome::Failure;
    if (Posted(cancel)) {
        view->error = HostText("cancelled"); // the module's own text would read like a fault
        outcome = UpdateOutcome::Cancelled;
    } else if (!folderFailure.empty())
        view->error = folderFailure;
    else if (handedOver != 0 || !readable)
        view->error = HostText("the module did not hand over its results");
    else if (error != nullptr)
        view->error = error->empty() ? HostText("the download failed") : WithHost(*error);
    else if (fields.empty())
        view->error = HostText("no data in the reply");
    else {
        view->error.clear();
        view->fields = std::move(fields);
        view->fetched = std::time(nullptr);
        outcome = UpdateOutcome::Data;
    }
    return outcome;
}

std::string InstanceSet::storedSettings() const {
    std::string out;
    for (const auto &instance : instances_) {
        FieldList stored;
        if (!stored.ok())
            continue;
        instance->module->loaded.entries().Store(instance->block, stored.handle());
        Fields fields;
        ReadFields(stored.handle(), &fields);
        if (!out.empty())
            out += '\n';
        out += "[" + instance->config.name + "]\nmodule = " + CleanText(instance->config.module, Controls::ToSpace) +
               '\n';
        if (!instance->config.tmpl.empty())
            out += "template = " + IniValueText(CleanText(instance->config.tmpl, Controls::ToSpace)) + '\n';
        if (!instance->config.standin.empty())
            out += "standin = " + instance->config.standin + "\nstandin-after = " +
                   std::to_string(instance->config.standinAfter) + '\n';
        for (const auto &[key, value] : fields)
            out += CleanText(key, Controls::ToSpace) + " = " + IniValueText(CleanText(value, Controls::ToSpace)) + '\n';
    }
    return out;
}
