/*
 * Turns a module's name or path into a file, opens it as a shared library and fills the function
 * pointers the host calls it through. LocateModule finds the file and LoadedModule::load opens it;
 * the entry points then pass through an array of slots, filled by ordinal or by name, before each
 * is cast to its own type. Those pointers and the export table lie inside the library, so they
 * hold only while the LoadedModule exists.
 */
#include "module_binding.h"

#include "data_paths.h"
#include "translation.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace {

constexpr uint32_t kMaxTableEntries = 64; // a larger count is a damaged table

// One entry point while it is being bound. proc stays nullptr until a binder finds it, and load
// accepts that for slots not marked required.
struct EntrySlot {
    uint32_t ordinal;
    const char *name;
    bool required;
    void (*proc)(void) = nullptr; // as bound, before the cast to its own type
};

template <typename F>
void Assign(F *member, void (*proc)(void)) {
    *member = reinterpret_cast<F>(proc);
}

// Entries whose ordinal no slot asks for are passed over. If an ordinal occurs twice, the later
// entry wins.
void BindByOrdinal(const ModuleExportTable &table, EntrySlot *slots, std::size_t count) {
    for (uint32_t i = 0; i < table.count; ++i) {
        const ModuleOrdinal &entry = table.entries[i];
        for (std::size_t s = 0; s < count; ++s) {
            if (slots[s].ordinal == entry.ordinal)
                slots[s].proc = entry.proc;
        }
    }
}

void BindByName(void *handle, EntrySlot *slots, std::size_t count) {
    for (std::size_t s = 0; s < count; ++s)
        slots[s].proc = reinterpret_cast<void (*)(void)>(dlsym(handle, slots[s].name));
}

} // namespace

namespace {

// The size test leaves a bare ".so" as a name, since nothing stands before the suffix.
bool IsPath(const std::string &text) {
    return text.find('/') != std::string::npos ||
           (text.size() > 3 && text.compare(text.size() - 3, 3, ".so") == 0);
}

} // namespace

std::string ModuleName(const std::string &nameOrPath) {
    std::string name = std::filesystem::path(nameOrPath).filename().string();
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
        name.resize(name.size() - 3);
    return name;
}

std::string LocateModule(const std::string &nameOrPath, const std::string &baseDir, std::string *searched) {
    namespace fs = std::filesystem;
    // With an error_code is_regular_file returns false instead of throwing, so a folder that
    // cannot be read counts as one without the module.
    std::error_code error;
    if (IsPath(nameOrPath)) {
        fs::path path = nameOrPath;
        if (path.is_relative() && !baseDir.empty())
            path = fs::path(baseDir) / path;
        *searched = path.string();
        return fs::is_regular_file(path, error) ? path.string() : std::string();
    }
    std::vector<std::string> folders;
    // A variable set to nothing counts as unset; otherwise its folder is tried before those beside
    // the program.
    if (const char *dir = std::getenv("INFOHOST_PLUGIN_DIR"); dir != nullptr && *dir != '\0')
        folders.push_back(dir);
    std::string program = ExecutableDirectory();
    if (!program.empty()) {
        // The path is tidied as text, without looking at the disk: /opt/app/bin/../plugins becomes
        // /opt/app/plugins.
        folders.push_back((fs::path(program) / ".." / "plugins").lexically_normal().string());
        folders.push_back((fs::path(program) / ".." / "lib" / "infohost" / "plugins").lexically_normal().string());
    }
    searched->clear();
    for (const std::string &folder : folders) {
        fs::path file = fs::path(folder) / (nameOrPath + ".so");
        if (fs::is_regular_file(file, error))
            return file.string();
        *searched += (searched->empty() ? "" : ", ") + folder;
    }
    return {};
}

LoadedModule::~LoadedModule() {
    if (handle_ != nullptr)
        dlclose(handle_);
}

bool LoadedModule::load(const std::string &path, std::string *error) {
    // A bare file name means the current directory, not the library path.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes a function the module cannot resolve fail here rather than at its first call.
    // Once this succeeds the destructor closes the handle, also when a check below returns false.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char *why = dlerror();
        *error = Printed(HostText("cannot load module %s: %s"), path.c_str(), why != nullptr ? why : "?");
        return false;
    }

    // The order counts: the Assign calls at the end pick the slots by index.
    EntrySlot slots[] = {
        {10, "InitModule", false}, {11, "DoneModule", false}, {12, "GetInfo", true},
        {13, "Init", true},        {14, "Done", true},        {15, "Store", true},
        {16, "GetResult", true},   {17, "Update", true},
    };
    constexpr std::size_t kSlots = sizeof slots / sizeof slots[0];

    // A table, when there is one, is the sole source: an entry point it leaves out is not looked
    // up by name.
    exports_ = static_cast<const ModuleExportTable *>(dlsym(handle_, MODULE_EXPORTS_SYMBOL));
    if (exports_ != nullptr) {
        // This has to come before BindByOrdinal walks the entries. An empty table passes here and
        // is refused below for its first required slot, GetInfo.
        if (exports_->count > kMaxTableEntries || (exports_->count > 0 && exports_->entries == nullptr)) {
            *error = Printed(HostText("module %s has a damaged %s table"), path.c_str(), MODULE_EXPORTS_SYMBOL);
            return false;
        }
        BindByOrdinal(*exports_, slots, kSlots);
    } else {
        BindByName(handle_, slots, kSlots);
    }

    for (const EntrySlot &slot : slots) {
        if (slot.required && slot.proc == nullptr) {
            *error = Printed(HostText("module %s has no entry point %s (ordinal %u)"), path.c_str(), slot.name,
                             static_cast<unsigned>(slot.ordinal));
            return false;
        }
    }
    // InitModule and DoneModule may still be nullptr here, so a caller has to test them before the
    // call.
    Assign(&entries_.InitModule, slots[0].proc);
    Assign(&entries_.DoneModule, slots[1].proc);
    Assign(&entries_.GetInfo, slots[2].proc);
    Assign(&entries_.Init, slots[3].proc);
    Assign(&entries_.Done, slots[4].proc);
    Assign(&entries_.Store, slots[5].proc);
    Assign(&entries_.GetResult, slots[6].proc);
    Assign(&entries_.Update, slots[7].proc);
    return true;
}
