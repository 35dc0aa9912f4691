// infohost: runs the instances of weather and exchange-rate plug-in modules
// and shows what they report in a terminal or a status bar. See UsageText()
// for the manual.
#include <algorithm>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bar_examples.h"
#include "cancel_signal.h"
#include "check.h"
#include "config.h"
#include "data_paths.h"
#include "demo_library.h"
#include "ecshttp.h"
#include "forget.h"
#include "host_services.h"
#include "inherited_descriptors.h"
#include "standin_config.h"
#include "instances.h"
#include "kept_views.h"
#include "known_modules.h"
#include "module_binding.h"
#include "options.h"
#include "process_limits.h"
#include "os2api.h"
#include "report.h"
#include "route_hints.h"
#include "run_loop.h"
#include "standard_output.h"
#include "setting_checks.h"
#include "shared_replies.h"
#include "suggestion.h"
#include "text.h"
#include "toggle_command.h"
#include "translation.h"
#include "version_text.h"

#ifndef INFOHOST_VERSION
#define INFOHOST_VERSION "unknown"
#endif

namespace {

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

std::atomic<TempDirectory *> g_tempDirectory{nullptr}; // for an end that the signal thread makes

void RemoveTempDirectory() {
    if (TempDirectory *directory = g_tempDirectory.load())
        directory->removeFiles();
}

int ShowInfo(const HostOptions &options) {
    std::string searched;
    std::string path = LocateModule(options.module, "", &searched);
    if (path.empty())
        return Fail(kExitModule, Printed(HostText("no module %s in %s"), options.module.c_str(), searched.c_str()));
    LoadedModule module;
    std::string error;
    if (!module.load(path, &error))
        return Fail(kExitModule, error);
    const PluginInfo *info = module.entries().GetInfo();
    if (info == nullptr)
        return Fail(kExitModule, Printed(HostText("GetInfo of %s gives no information"), path.c_str()));
    std::string name = ModuleName(options.module);
    WriteOutput(InfoText(name, *info, module.exports(), FindKnownModule(name)));
    return kExitOk;
}

// A snippet for a bar's configuration, for the instances named with
// --instance, else those of the configuration file when it can be read.
int ShowExample(const HostOptions &options) {
    ExampleRequest request;
    request.program = StartedProgramPath().empty() ? "infohost" : StartedProgramPath();
    if (!options.configPath.empty()) {
        std::error_code failed;
        request.configPath = std::filesystem::absolute(options.configPath, failed).lexically_normal().string();
    }
    request.instances = options.instances;
    request.instancesNamed = !options.instances.empty();
    HostConfig config;
    std::string path = options.configPath.empty() ? DefaultConfigPath() : options.configPath;
    std::string error;
    std::vector<std::string> warnings;
    bool readable = ReadConfig(path, &config, &error, &warnings);
    for (const InstanceConfig &instance : config.instances) {
        if (readable && !instance.tmplAlt.empty())
            request.toggled.insert(instance.name);
    }
    if (request.instances.empty()) {
        if (readable) {
            for (const InstanceConfig &instance : config.instances)
                request.instances.push_back(instance.name);
        } else {
            std::fprintf(stderr, "infohost: %s; %s\n", error.c_str(),
                         HostText("the example says NAME where an instance's name belongs"));
            request.instances.push_back("NAME");
        }
    }
    return WriteOutput(BarExample(options.bar, request)) == 0 ? kExitOk : kExitOutput;
}

void PrintWarnings(const std::vector<std::string> &warnings) {
    for (const std::string &warning : warnings)
        std::fprintf(stderr, "infohost: %s %s\n", HostText("warning:"), warning.c_str());
}

// The configuration: the file, or the one instance of the command line.
// Options of the command line override the file's [display].
bool LoadConfig(const HostOptions &options, HostConfig *config, std::string *baseDir, std::string *error) {
    if (!options.module.empty()) {
        InstanceConfig instance;
        instance.name = ModuleName(options.module);
        instance.module = options.module;
        instance.origin = CommandLineOrigin();
        instance.settings = options.settings;
        std::vector<std::string> warnings;
        CheckSettings(instance, &warnings);
        PrintWarnings(warnings);
        config->instances.push_back(instance);
    } else {
        std::string path = options.configPath.empty() ? DefaultConfigPath() : options.configPath;
        std::error_code looked;
        bool exists = std::filesystem::exists(path, looked);
        if (looked) { // a loop of links, a folder this user cannot search
            *error = path + ": " + HostText("cannot look at the configuration") + ": " + looked.message();
            return false;
        }
        if (options.configPath.empty() && !exists) {
            *error = Printed(HostText("no configuration: %s does not exist; write one (infohost --help shows how) "
                                      "or name a module, as in infohost --once sixcast rp5.id=27612"),
                             path.c_str());
            return false;
        }
        std::vector<std::string> warnings;
        if (!ReadConfig(path, config, error, &warnings))
            return false;
        PrintWarnings(warnings);
        std::error_code failed;
        *baseDir = std::filesystem::absolute(path, failed).parent_path().string();
    }
    if (!options.instances.empty()) { // those instances, in the file's order
        std::vector<std::string> known;
        for (const InstanceConfig &instance : config->instances)
            known.push_back(instance.name);
        for (const std::string &name : options.instances) {
            auto named = [&](const std::string &k) { return SameInstanceName(k, name); };
            if (std::none_of(known.begin(), known.end(), named)) {
                *error = Printed(HostText("no instance [%s] in the configuration"), name.c_str()) +
                         SuggestionText(name, known, "[", "]");
                return false;
            }
        }
        config->instances = WithStandIns(config->instances, options.instances);
    }
    if (!options.shortTemplate.empty()) {
        std::vector<std::string> warnings;
        for (const InstanceConfig &instance : config->instances) // it wins over the file's
            CheckTemplateKeys(instance, options.shortTemplate, "--template", &warnings);
        PrintWarnings(warnings);
    }
    if (options.unitsGiven)
        config->display.celsius = options.celsius;
    if (options.suffixGiven) {
        config->display.suffix = options.suffix;
        config->display.suffixGiven = true;
    }
    for (const InstanceConfig &instance : config->instances) {
        const KnownModule *known = FindKnownModule(ModuleName(instance.module));
        if (known != nullptr && !CheckHostOverride(*known, error))
            return false;
    }
    return true;
}

DisplayPrefs PrefsOf(const DisplayConfig &display) {
    DisplayPrefs prefs{};
    prefs.flags = display.celsius ? DISPLAY_CELSIUS : 0;
    std::string suffix = display.suffixGiven ? display.suffix : display.celsius ? "C" : "F";
    TextCopy(prefs.suffix, sizeof prefs.suffix, suffix.c_str());
    return prefs;
}

void ApplyNetwork(const NetworkConfig &network) {
    if (network.proxyGiven)
        HTTPClntSetProxy(network.proxy.c_str());
    HTTPClntSetTimeouts(network.connectMs, network.stallMs);
    HTTPClntSetDeadline(network.deadlineMs);
}

// The kept view of every instance as its first view; warnings for those
// that cannot be trusted. Nothing is kept when the folder cannot be had.
void ShowKeptViews(InstanceSet &instances, const HostConfig &config, const DisplayPrefs &prefs, KeptViews *kept) {
    std::string why;
    if (!kept->open(KeptViewFolder(), config.network.shareSeconds, &why)) {
        std::fputs("infohost: ", stderr);
        std::fprintf(stderr, HostText("warning: the last values are not kept: %s"), why.c_str());
        std::fputc('\n', stderr);
        return;
    }
    std::vector<std::string> warnings;
    std::time_t now = std::time(nullptr);
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const InstanceConfig &instance = instances.configOf(i);
        kept->add(KeptKeyOf(instance, prefs), UpdatePeriodOf(ModuleName(instance.module)));
        InstanceView view = instances.firstView(i);
        if (kept->load(i, now, &view, &warnings))
            instances.setFirstView(i, std::move(view));
    }
    for (const std::string &warning : warnings)
        std::fprintf(stderr, "infohost: %s\n", warning.c_str());
}

// What the run notifies of: [display] notify and each instance's
// notify-when (read when the file was, so it parses).
NotifySettings NotifySettingsOf(const HostConfig &config) {
    NotifySettings notify;
    notify.alerts = config.display.notifyAlerts;
    notify.errors = config.display.notifyErrors;
    for (const InstanceConfig &instance : config.instances) {
        CrossingRule rule;
        std::string why;
        if (!instance.notifyWhen.empty() && ParseCrossingRule(instance.notifyWhen, &rule, &why))
            notify.rules[instance.name].push_back(rule);
    }
    return notify;
}

int Run(const HostOptions &options, const HostConfig &config, const std::string &baseDir, CancelOnSignal &signals) {
    TempDirectory tempDirectory;
    std::string error;
    if (!tempDirectory.create(&error))
        return Fail(kExitHost, error);
    g_tempDirectory = &tempDirectory;
    CancelSemaphore cancel;
    if (cancel.handle() == 0)
        return Fail(kExitHost, HostText("cannot create the cancel semaphore"));
    signals.cancelTo(cancel.handle());

    int code;
    bool abandoned = false;
    {
        auto instances = std::make_unique<InstanceSet>();
        if (!instances->start(config.instances, baseDir, HostServicesFor(tempDirectory), &error, &code)) {
            Fail(code, error);
        } else {
            RunSettings settings;
            settings.once = options.once;
            settings.intervalSeconds = options.intervalSeconds;
            settings.format = options.format;
            settings.prefs = PrefsOf(config.display);
            // The demo's sample values are never kept, nor its replies shared.
            auto kept = std::make_unique<KeptViews>();
            if (!options.demo) {
                kept->shareFolder(ShareReplies(config.network));
                ShowKeptViews(*instances, config, settings.prefs, kept.get());
                settings.kept = kept.get();
            }
            for (const InstanceConfig &instance : config.instances) {
                if (!instance.tmplAlt.empty())
                    settings.toggled.insert(instance.name);
            }
            // A running infohost listens for "infohost toggle" in its
            // private folder, made now rather than at the first download.
            std::string folderError;
            if (!options.once && !settings.toggled.empty() && tempDirectory.ensure(&folderError))
                settings.controlFolder = tempDirectory.path();
            settings.notify = NotifySettingsOf(config);
            OutputSettings outputSettings =
                OutputSettingsFor(options.format, options.shortTemplate, options.once, config);
            for (const InstanceConfig &instance : config.instances) {
                if (const KnownModule *known = FindKnownModule(ModuleName(instance.module)))
                    if (std::string hint = RouteHint(*known, config.network); !hint.empty())
                        outputSettings.routeHints[known->name] = hint;
            }
            auto output = std::make_unique<OutputStream>(std::move(outputSettings));
            code = RunInstances(*instances, *output, settings, cancel.handle(), signals, &abandoned);
            if (abandoned) { // a thread left behind may still use them
                output.release();
                kept.release();
                instances->end();
                instances.release();
            } else if (options.printStore && code != kExitOutput) {
                WriteOutput("\n" + instances->storedSettings());
            }
        }
    } // Done and DoneModule before the directory goes (not for an abandoned instance)
    signals.cancelTo(0);
    g_tempDirectory = nullptr;
    if (abandoned) {
        // A worker still runs module code: no unloading, no destructors of
        // the libraries it uses. Only the private folder goes.
        tempDirectory.removeFiles();
        _exit(code);
    }
    return code;
}

// The demo: the bundled configuration, its modules' own addresses answered
// by a local server that the HTTP client uses as its proxy.
bool StartDemo(DemoLibrary *demo, HostOptions *options, std::string *error) {
    for (const KnownModule &module : KnownModules())
        unsetenv(module.hostVariable);
    for (const char *variable : {"no_proxy", "NO_PROXY"})
        unsetenv(variable); // libcurl would let no_proxy bypass the demo's proxy
    options->configPath = DemoConfigPath();
    if (!demo->start(DemoDocumentDirectory(), error)) {
        *error = Printed(HostText("the demo cannot start: %s"), error->c_str());
        return false;
    }
    // meteocast's, alertfeed's, ecbrates', metarfeed's and metnocast's
    // services speak only HTTPS, which a forward proxy can only tunnel: the
    // demo server answers them as their overrides, in plain HTTP.
    std::string local = "127.0.0.1:" + std::to_string(demo->port());
    for (const char *variable : {"METEOCAST_HOST", "ALERTFEED_HOST", "ECBRATES_HOST", "METARFEED_HOST", "METNOCAST_HOST"})
        setenv(variable, local.c_str(), 1);
    return true;
}

// The user's LC_TIME decides the date order; a locale that is not
// installed would quietly give month/day/year.
// False when the time locale is not installed.
bool UseTheUsersLocale() {
    if (std::setlocale(LC_ALL, "") != nullptr)
        return true;
    for (int category : {LC_CTYPE, LC_NUMERIC, LC_COLLATE, LC_MONETARY, LC_MESSAGES})
        std::setlocale(category, "");
    return std::setlocale(LC_TIME, "") != nullptr;
}

// After a run has ended its instances and removed its folder, nothing is
// left to do but the C library's exit handlers (the TLS library's and
// libcurl's tables, freed one by one): a one-shot run, as a status bar
// starts it every interval, ends without them. Sanitizer builds keep them
// for their leak check.
int FastExit(int code) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return code;
#else
    std::fflush(nullptr);
    _exit(code);
#endif
}

int Main(int argc, char **argv, CancelOnSignal &signals) {
    bool timeLocale = UseTheUsersLocale();
    StartTranslation(CatalogDirectory()); // before any message
    if (!timeLocale)
        std::fprintf(stderr, "infohost: %s\n",
                     HostText("warning: the locale of LC_TIME is not installed (see locale -a); dates show as "
                              "month/day/year"));

    HostOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error))
        return Fail(kExitUsage, error + " " + HostText("(see infohost --help)"));
    if (options.command == Command::Help) {
        WriteOutput(options.helpAll ? FullHelpText() : UsageText());
        return kExitOk;
    }
    if (options.command == Command::Version) {
        WriteOutput(VersionText(INFOHOST_VERSION));
        return kExitOk;
    }
    if (options.command == Command::Example)
        return ShowExample(options);
    if (options.command == Command::Toggle)
        return ToggleCommand(options.toggleName);
    // Under a file-size limit (ulimit -f) a temporary file that grows past
    // it then fails its write with EFBIG, which the download names, instead
    // of SIGXFSZ ending infohost with its private folder left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    if (options.command == Command::Info)
        return ShowInfo(options);
    PrepareProcessLimits(); // before the first thread and the first download

    DemoLibrary demo;
    if (options.demo && !StartDemo(&demo, &options, &error))
        return Fail(kExitHost, error);

    HostConfig config;
    std::string baseDir;
    if (options.command == Command::Forget && options.instances.empty())
        return ForgetState(config, true); // everything: no configuration needed
    if (!LoadConfig(options, &config, &baseDir, &error))
        return Fail(kExitUsage, error);
    ApplyNetwork(config.network);
    if (options.demo) // the demo's answers, never the real services
        HTTPClntSetProxy(demo.proxyUrl().c_str());

    if (options.command == Command::Check)
        return CheckInstances(config, baseDir);
    if (options.command == Command::Forget)
        return ForgetState(config, options.instances.empty());
    if (options.command == Command::Settings) {
        TempDirectory unused; // Store downloads nothing: no temporary names
        InstanceSet instances;
        int code;
        if (!instances.start(config.instances, baseDir, HostServicesFor(unused), &error, &code))
            return Fail(code, error);
        std::string text = DisplaySectionText(config.display) + '\n' + NetworkSectionText(config.network) + '\n' +
                           instances.storedSettings();
        return WriteOutput(text) == 0 ? kExitOk : kExitOutput;
    }
    return FastExit(Run(options, config, baseDir, signals));
}

bool g_signalsBlocked = false;

// A signal in the first moments (a bar restarting while SIGUSR1 is sent)
// must find its default action already taken away: the signals are blocked
// before the initialisers of the libraries run (libcurl's TLS libraries
// take milliseconds), as the executable's pre-initialiser. Started through
// bin/infohost (first_stage.cpp) they are blocked already, from before the
// loader's work; this is for a start of libexec/infohost itself.
void BlockSignalsFirst(int, char **, char **) { g_signalsBlocked = CancelOnSignal::blockSignals(); }
__attribute__((section(".preinit_array"), used)) void (*const kBlockSignalsFirst)(int, char **, char **) =
    BlockSignalsFirst;

} // namespace

int main(int argc, char **argv) {
    if (!g_signalsBlocked && !CancelOnSignal::blockSignals())
        return Fail(kExitHost, HostText("cannot block the signals it handles"));
    CloseInheritedDescriptors();
    CancelOnSignal signals;
    if (!signals.start(RemoveTempDirectory))
        return Fail(kExitHost, HostText("cannot watch for signals"));
    try {
        return Main(argc, argv, signals);
    } catch (const std::exception &failure) {
        return Fail(kExitHost, std::string(HostText("unexpected failure")) + ": " + failure.what());
    } catch (...) {
        return Fail(kExitHost, HostText("unexpected failure"));
    }
}
