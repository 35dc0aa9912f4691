// Modules: shared libraries through the dynamic loader. A bare module name
// (no slash, no dot) is the file NAME.so in the first folder of the
// program's library search path that holds one; any other name goes to the
// loader as it stands. Ordinals come from the module's own ordinal table,
// the data symbol "ModuleExports", whose layout every module of this system
// shares: a description text, a count and an array of entries (ordinal,
// name, address).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>

#include "handle_table.h"
#include "os2_export.h"
#include "os2api.h"

namespace {

struct OrdinalEntry {
    uint32_t ordinal;
    const char *name;
    void (*procedure)(void);
};

struct OrdinalTable {
    const char *description;
    uint32_t count;
    const OrdinalEntry *entries;
};

constexpr const char *kOrdinalTableSymbol = "ModuleExports";

struct Module {
    void *library = nullptr; // from dlopen, closed with the last free
    uint32_t loads = 0;      // guarded by Registry::mutex
};

// Loading a library twice gives its first handle; the registry maps the
// loader's library to that handle.
struct Registry {
    std::mutex mutex; // guards byLibrary and every Module::loads
    std::map<void *, uint32_t> byLibrary;
    os2::HandleTable<Module> handles;
};

Registry &Modules() {
    static Registry *registry = new Registry; // never destroyed: modules may call during exit
    return *registry;
}

void CopyName(char *out, uint32_t size, const char *name) {
    if (out == nullptr || size == 0)
        return;
    std::size_t length = std::min<std::size_t>(std::strlen(name), size - 1);
    std::memcpy(out, name, length);
    out[length] = '\0';
}

APIRET LoadError(const char *name) {
    if (std::strchr(name, '/') == nullptr)
        return ERROR_MOD_NOT_FOUND;
    struct stat st{};
    return stat(name, &st) != 0 ? ERROR_FILE_NOT_FOUND : ERROR_BAD_EXE_FORMAT;
}

bool IsBareName(const char *name) { return std::strpbrk(name, "/.") == nullptr; }

struct FreeSearchPath {
    void operator()(Dl_serinfo *info) const { std::free(info); }
};

// The folder of the program's library search path that holds NAME.so, as
// the loader itself lists them for the program (LD_LIBRARY_PATH as the
// process started with it, the program's run path with $ORIGIN expanded,
// the system's folders); "" when none does. May throw std::bad_alloc.
std::string FindBareModule(const char *name) {
    void *program = dlopen(nullptr, RTLD_LAZY); // the program, already loaded: binds nothing new
    Dl_serinfo size{};
    std::unique_ptr<Dl_serinfo, FreeSearchPath> info;
    if (program != nullptr && dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0) {
        info.reset(static_cast<Dl_serinfo *>(std::malloc(size.dls_size)));
        if (!info)
            throw std::bad_alloc();
        if (dlinfo(program, RTLD_DI_SERINFOSIZE, info.get()) != 0 || // the sizes the next call checks
            dlinfo(program, RTLD_DI_SERINFO, info.get()) != 0)
            info.reset();
    }
    if (program != nullptr)
        dlclose(program);
    if (!info)
        return {};
    for (unsigned i = 0; i < info->dls_cnt; ++i) {
        std::string candidate = std::string(info->dls_serpath[i].dls_name) + "/" + name + ".so";
        struct stat st{};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return candidate;
    }
    return {};
}

// dlopen of what name stands for; *error is the loader's answer when that
// fails.
void *OpenLibrary(const char *name, APIRET *error) {
    if (!IsBareName(name)) {
        void *library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        *error = library != nullptr ? APIRET{NO_ERROR} : LoadError(name);
        return library;
    }
    std::string path;
    try {
        path = FindBareModule(name);
    } catch (const std::bad_alloc &) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    if (path.empty()) {
        *error = ERROR_MOD_NOT_FOUND;
        return nullptr;
    }
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    *error = library != nullptr ? APIRET{NO_ERROR} : APIRET{ERROR_BAD_EXE_FORMAT}; // the file is there
    return library;
}

} // namespace

extern "C" OS2_EXPORT APIRET DosLoadModule(char *failName, uint32_t failSize, const char *name, HMODULE *module) {
    if (name == nullptr || module == nullptr || name[0] == '\0')
        return ERROR_INVALID_PARAMETER;
    APIRET error = NO_ERROR;
    void *library = OpenLibrary(name, &error);
    if (library == nullptr) {
        CopyName(failName, failSize, name);
        return error;
    }
    Registry &modules = Modules();
    std::lock_guard<std::mutex> lock(modules.mutex);
    auto known = modules.byLibrary.find(library);
    if (known != modules.byLibrary.end()) {
        std::shared_ptr<Module> loaded = modules.handles.find(known->second);
        ++loaded->loads;
        dlclose(library); // the loader counted this load too
        *module = known->second;
        return NO_ERROR;
    }
    try {
        auto loaded = std::make_shared<Module>();
        loaded->library = library;
        loaded->loads = 1;
        uint32_t handle = modules.handles.add(loaded);
        if (handle == 0) {
            dlclose(library);
            return ERROR_TOO_MANY_HANDLES;
        }
        modules.byLibrary.emplace(library, handle);
        *module = handle;
        return NO_ERROR;
    } catch (const std::bad_alloc &) {
        dlclose(library);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

extern "C" OS2_EXPORT APIRET DosFreeModule(HMODULE module) {
    Registry &modules = Modules();
    std::lock_guard<std::mutex> lock(modules.mutex);
    std::shared_ptr<Module> loaded = modules.handles.find(module);
    if (!loaded)
        return ERROR_INVALID_HANDLE;
    if (--loaded->loads == 0) {
        modules.handles.remove(module);
        modules.byLibrary.erase(loaded->library);
        dlclose(loaded->library);
    }
    return NO_ERROR;
}

extern "C" OS2_EXPORT APIRET DosQueryProcAddr(HMODULE module, uint32_t ordinal, const char *name,
                                              void (**procedure)(void)) {
    if (procedure == nullptr || (ordinal == 0 && name == nullptr))
        return ERROR_INVALID_PARAMETER;
    Registry &modules = Modules();
    std::lock_guard<std::mutex> lock(modules.mutex); // no free closes the library meanwhile
    std::shared_ptr<Module> loaded = modules.handles.find(module);
    if (!loaded)
        return ERROR_INVALID_HANDLE;
    if (ordinal == 0) {
        void *symbol = dlsym(loaded->library, name);
        if (symbol == nullptr)
            return ERROR_PROC_NOT_FOUND;
        *procedure = reinterpret_cast<void (*)(void)>(symbol);
        return NO_ERROR;
    }
    auto *table = static_cast<const OrdinalTable *>(dlsym(loaded->library, kOrdinalTableSymbol));
    if (table == nullptr)
        return ERROR_INVALID_ORDINAL;
    for (uint32_t i = 0; i < table->count; ++i)
        if (table->entries[i].ordinal == ordinal) {
            *procedure = table->entries[i].procedure;
            return NO_ERROR;
        }
    return ERROR_INVALID_ORDINAL;
}
