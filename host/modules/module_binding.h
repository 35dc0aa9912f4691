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

// The file of a module: a path (with a '/' or ending in ".so") as it
// stands, relative paths taken from baseDir; a name is NAME.so in
// $INFOHOST_PLUGIN_DIR, else <program dir>/../plugins (a build tree), else
// <program dir>/../lib/infohost/plugins (an installed tree). Empty when no
// file exists; *searched then lists the folders tried.
std::string LocateModule(const std::string &nameOrPath, const std::string &baseDir, std::string *searched);

// "sixcast" for "sixcast", "build/plugins/sixcast.so" or "x/sixcast".
std::string ModuleName(const std::string &nameOrPath);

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
