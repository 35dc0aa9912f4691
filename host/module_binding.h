// Loading a plug-in module and binding its entry points: by ordinal through
// its ModuleExports table, or by name when it has none.
#pragma once

#include <string>

#include "plugin.h"

struct EntryPoints {
    void (*InitModule)(const HostServices *) = nullptr; // optional
    void (*DoneModule)(void) = nullptr;                 // optional
    const PluginInfo *(*GetInfo)(void) = nullptr;
    uint32_t (*Init)(uint32_t, void *) = nullptr;
    void (*Done)(void *) = nullptr;
    uint32_t (*Store)(void *, uint32_t) = nullptr;
    uint32_t (*GetResult)(void *, const DisplayPrefs *, uint32_t) = nullptr;
    uint32_t (*Update)(void *, uint32_t) = nullptr;
};

class LoadedModule {
  public:
    LoadedModule() = default;
    ~LoadedModule(); // unloads
    LoadedModule(const LoadedModule &) = delete;
    LoadedModule &operator=(const LoadedModule &) = delete;

    // Loads path and binds every entry point; false with a one-line reason.
    bool load(const std::string &path, std::string *error);

    const EntryPoints &entries() const { return entries_; }
    // The module's table, nullptr when it has none (then bound by name).
    const ModuleExportTable *exports() const { return exports_; }

  private:
    void *handle_ = nullptr;
    EntryPoints entries_;
    const ModuleExportTable *exports_ = nullptr;
};
