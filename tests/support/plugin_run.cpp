/*
 * Drives one plug-in against a local server. The constructor loads the module and starts it,
 * runInstance takes one instance from Init to Done, and the destructor shuts the module down. A
 * missing entry point leaves ok_ false, and the module is then never called.
 */
#include "plugin_run.h"

#include <cstdlib>
#include <vector>

namespace testhost {

namespace {

// Set before the module loads: sixcast reads it in InitModule, obsfeed in
// every Update.
const char *PointAt(const PluginSetup &plugin, uint16_t port) {
    setenv(plugin.hostVariable, ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    return plugin.hostVariable;
}

} // namespace

// module_ is declared after variable_, so the variable is set before the module loads. plugin_ is
// a reference, so the setup must outlive the session.
PluginSession::PluginSession(const PluginSetup &plugin, uint16_t port)
    : variable_(PointAt(plugin, port)), plugin_(plugin), module_(pluginPath(plugin.name)) {
    const Module &m = module_;
    ok_ = m.ok() && m.GetInfo != nullptr && m.Init != nullptr && m.Update != nullptr && m.GetResult != nullptr &&
          m.Done != nullptr;
    if (ok_ && m.InitModule != nullptr)
        m.InitModule(Host::instance().services());
}

PluginSession::~PluginSession() {
    if (ok_ && module_.DoneModule != nullptr)
        module_.DoneModule();
    unsetenv(variable_);
}

InstanceRun PluginSession::runInstance(uint32_t cancelSem) {
    InstanceRun run;
    if (!ok_)
        return run;
    // Rounds up to whole 8-byte words: 20 bytes give 27 / 8 = 3 words. The 0xAB fill keeps an Init
    // from relying on zeroed memory.
    std::vector<uint64_t> block((module_.GetInfo()->instanceSize + 7) / 8, 0xABABABABABABABABu);
    FieldList settings;
    settings.set(plugin_.settingKey, plugin_.settingValue);
    if (plugin_.secondKey != nullptr)
        settings.set(plugin_.secondKey, plugin_.secondValue);
    if (plugin_.thirdKey != nullptr)
        settings.set(plugin_.thirdKey, plugin_.thirdValue);
    if (module_.Init(settings.handle(), block.data()) != INIT_READY)
        return run;
    run.ready = true;
    run.updated = module_.Update(block.data(), cancelSem);
    DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
    FieldList output;
    module_.GetResult(block.data(), &prefs, output.handle());
    run.result = output.fields();
    module_.Done(block.data());
    return run;
}

} // namespace testhost
