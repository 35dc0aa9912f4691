// infohost: loads one plug-in module, drives one instance of it through the
// contract and prints what it reports. See UsageText() for the manual.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cancel_signal.h"
#include "data_paths.h"
#include "ecshttp.h"
#include "host_services.h"
#include "module_binding.h"
#include "options.h"
#include "os2api.h"
#include "report.h"
#include "text.h"
#include "translation.h"

namespace {

enum ExitCode {
    kExitOk = 0,
    kExitUsage = 1,
    kExitModule = 2,
    kExitInit = 3,
    kExitHost = 4,
    kExitResult = 5,
    kExitInterrupted = 130,
};

constexpr uint32_t kMaxInstanceSize = 16u << 20; // bytes; more is a damaged PluginInfo

int Fail(int code, const std::string &message) {
    std::fprintf(stderr, "infohost: %s\n", message.c_str());
    return code;
}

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

class CancelSemaphore {
  public:
    CancelSemaphore() {
        if (DosCreateEventSem(nullptr, &handle_, 0, 0) != NO_ERROR)
            handle_ = 0;
    }
    ~CancelSemaphore() {
        if (handle_ != 0)
            DosCloseEventSem(handle_);
    }
    CancelSemaphore(const CancelSemaphore &) = delete;
    CancelSemaphore &operator=(const CancelSemaphore &) = delete;
    HEV handle() const { return handle_; }

  private:
    HEV handle_ = 0;
};

TempDirectory *g_tempDirectory = nullptr; // for the exit on a second signal

void RemoveTempDirectory() {
    if (g_tempDirectory != nullptr)
        g_tempDirectory->removeFiles();
}

// InitModule before the instance exists and DoneModule after it is gone,
// whatever happens in between.
class ModuleSession {
  public:
    ModuleSession(const EntryPoints &entries, const HostServices *services) : entries_(entries) {
        if (entries_.InitModule != nullptr)
            entries_.InitModule(services);
    }
    ~ModuleSession() {
        if (entries_.DoneModule != nullptr)
            entries_.DoneModule();
    }
    ModuleSession(const ModuleSession &) = delete;
    ModuleSession &operator=(const ModuleSession &) = delete;

  private:
    const EntryPoints &entries_;
};

const char *InitFailure(uint32_t result) {
    switch (result) {
    case INIT_NO_RESOURCE:
        return "Init failed (1): a resource was not available";
    case INIT_BAD_SETTINGS:
        return "Init failed (2): the settings are missing or invalid";
    default:
        return nullptr;
    }
}

// One instance: Init, Update, GetResult, Store, Done.
int RunInstance(const HostOptions &options, const EntryPoints &entries, const PluginInfo &info, HEV cancel,
                const CancelOnSignal &signals) {
    FieldList settings;
    FieldList output;
    FieldList stored;
    if (!settings.ok() || !output.ok() || !stored.ok())
        return Fail(kExitHost, "cannot create field lists");
    for (const auto &[key, value] : options.settings) {
        if (HTTPClntReqFldSet(settings.handle(), key.c_str(), value.c_str(), FIELD_SET_REPLACE) != 0)
            return Fail(kExitHost, "cannot add the setting " + key);
    }

    // calloc: the block is suitably aligned for any record; never size 0.
    void *instance = std::calloc(1, info.instanceSize > 0 ? info.instanceSize : 1);
    if (instance == nullptr)
        return Fail(kExitHost, "cannot allocate the instance");
    uint32_t initResult = entries.Init(settings.handle(), instance);
    if (initResult != INIT_READY) {
        std::free(instance); // no other entry point for this block, not even Done
        const char *why = InitFailure(initResult);
        return Fail(kExitInit, why != nullptr ? why : "Init failed (" + std::to_string(initResult) + ")");
    }

    int code = kExitOk;
    if (entries.Update(instance, cancel) == 0)
        std::fputs("infohost: the module fetched nothing (Update returned 0)\n", stderr);

    DisplayPrefs prefs{};
    prefs.flags = options.celsius ? DISPLAY_CELSIUS : 0;
    TextCopy(prefs.suffix, sizeof prefs.suffix, UnitSuffix(options).c_str());
    if (entries.GetResult(instance, &prefs, output.handle()) != 0)
        code = Fail(kExitResult, "GetResult did not hand over the results");
    if (!PrintFields(stdout, output.handle(), FieldStyle::KeyColonValue))
        code = Fail(kExitHost, "cannot read the output list");

    entries.Store(instance, stored.handle());
    if (options.printStore) {
        std::fputc('\n', stdout);
        if (!PrintFields(stdout, stored.handle(), FieldStyle::KeyEqualsValue))
            code = Fail(kExitHost, "cannot read the stored settings");
    }

    entries.Done(instance);
    std::free(instance);
    if (code == kExitOk && signals.fired())
        code = kExitInterrupted;
    return code;
}

} // namespace

int main(int argc, char **argv) {
    std::setlocale(LC_ALL, ""); // the user's LC_TIME decides the date order
    StartTranslation(CatalogDirectory());

    HostOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error))
        return Fail(kExitUsage, error + " (see infohost --help)");
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return kExitOk;
    }
    if (!CancelOnSignal::blockSignals())
        return Fail(kExitHost, "cannot block SIGINT and SIGTERM");

    LoadedModule module;
    if (!module.load(options.modulePath, &error))
        return Fail(kExitModule, error);
    const EntryPoints &entries = module.entries();
    const PluginInfo *info = entries.GetInfo();
    if (info == nullptr)
        return Fail(kExitModule, "GetInfo of " + options.modulePath + " gives no information");
    if (options.info) {
        PrintInfo(stdout, *info, module.exports());
        return kExitOk;
    }
    if (info->instanceSize > kMaxInstanceSize)
        return Fail(kExitModule, "the module asks for an instance of " + std::to_string(info->instanceSize) +
                                     " bytes");

    TempDirectory tempDirectory;
    if (!tempDirectory.create(&error))
        return Fail(kExitHost, error);
    g_tempDirectory = &tempDirectory;
    CancelSemaphore cancel;
    if (cancel.handle() == 0)
        return Fail(kExitHost, "cannot create the cancel semaphore");
    CancelOnSignal signals;
    if (!signals.start(cancel.handle(), RemoveTempDirectory))
        return Fail(kExitHost, "cannot watch for signals");

    int code;
    {
        ModuleSession session(entries, HostServicesFor(tempDirectory));
        code = RunInstance(options, entries, *info, cancel.handle(), signals);
    }
    signals.stop();
    g_tempDirectory = nullptr;
    std::fflush(stdout);
    return code;
}
