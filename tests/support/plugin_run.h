// A plug-in as a host drives it against a local server: the module loaded
// and pointed at 127.0.0.1:port, then any number of instance lives, each
// configured, updated once, its result read and released again.
#pragma once

#include <cstdint>
#include <string>

#include "test_host.h"

namespace testhost {

// What a host needs to know to run a plug-in against a local server.
struct PluginSetup {
    const char *name;         // build/plugins/<name>.so
    const char *hostVariable; // HOST[:PORT] override the module reads
    const char *settingKey;
    const char *settingValue;
    const char *secondKey = nullptr; // a second setting, for a module that needs two
    const char *secondValue = nullptr;
    const char *thirdKey = nullptr; // and a third (alertfeed's source and point)
    const char *thirdValue = nullptr;
};

struct InstanceRun {
    bool ready = false;   // Init accepted the setting
    uint32_t updated = 0; // Update's result
    Fields result;        // GetResult's fields, for a Celsius display
};

class PluginSession {
  public:
    PluginSession(const PluginSetup &plugin, uint16_t port);
    ~PluginSession(); // DoneModule, and the override removed
    PluginSession(const PluginSession &) = delete;
    PluginSession &operator=(const PluginSession &) = delete;

    // The module loaded with every entry point an instance needs.
    bool ok() const { return ok_; }
    const std::string &error() const { return module_.error(); }
    // Init with the plug-in's setting, Update, GetResult, Done.
    InstanceRun runInstance(uint32_t cancelSem);

  private:
    const char *variable_;
    const PluginSetup &plugin_;
    Module module_;
    bool ok_ = false;
};

} // namespace testhost
