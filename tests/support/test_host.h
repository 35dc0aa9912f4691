// A host for tests: loads a module by path and binds its entry points by
// name, offers a HostServices table whose behaviour each test sets, and
// wraps field lists. One Host per process (the services are plain C
// function pointers without a context).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "plugin.h"

namespace testhost {

// build/plugins/<name>.so of this build tree.
std::string pluginPath(const std::string &name);

class Module {
  public:
    explicit Module(const std::string &path); // dlopen; see ok() and error()
    ~Module();
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    bool ok() const { return handle_ != nullptr; }
    const std::string &error() const { return error_; }
    // Looks up any exported symbol (nullptr when absent).
    void *symbol(const char *name) const;

    // Entry points, nullptr where the module does not export them.
    void (*InitModule)(const HostServices *) = nullptr;
    void (*DoneModule)(void) = nullptr;
    const PluginInfo *(*GetInfo)(void) = nullptr;
    uint32_t (*Init)(uint32_t, void *) = nullptr;
    void (*Done)(void *) = nullptr;
    uint32_t (*Store)(void *, uint32_t) = nullptr;
    uint32_t (*GetResult)(void *, const DisplayPrefs *, uint32_t) = nullptr;
    uint32_t (*Update)(void *, uint32_t) = nullptr;
    const ModuleExportTable *exports = nullptr;

  private:
    void *handle_ = nullptr;
    std::string error_;
};

// The process's host services. Defaults: no translation, 12:00, temporary
// names inside a private directory, Celsius to Fahrenheit rounded.
class Host {
  public:
    static Host &instance();
    const HostServices *services() const { return &services_; }

    std::map<std::string, std::string> translations; // slot 0
    TimeOfDay now{0, 12};                              // slot 1
    bool giveTempNames = true;                         // slot 2 answers 0 when false
    std::string tempNameOverride;                      // slot 2 hands this name when set
    std::vector<std::string> tempNamesGiven;           // every name handed out
    std::vector<int32_t> displayCalls;                 // slot 4 arguments, in order

    const std::string &tempDir() const { return tempDir_; }
    // Restores the defaults above and forgets what was recorded.
    void reset();

  private:
    Host();
    ~Host();
    HostServices services_{};
    std::string tempDir_;
    unsigned nextTemp_ = 0;
    friend uint32_t hostTempFileName(char *, uint32_t);
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// Every field of any list (ecshttp handle), in order; empty for a bad handle.
Fields fieldsOf(uint32_t list);

// An owned field list (ecshttp handle).
class FieldList {
  public:
    FieldList();  // creates; fails the test when it cannot
    ~FieldList(); // destroys
    FieldList(const FieldList &) = delete;
    FieldList &operator=(const FieldList &) = delete;

    uint32_t handle() const { return handle_; }
    void set(const std::string &key, const std::string &value); // mode 0
    std::string get(const std::string &key) const;              // "" when absent
    Fields fields() const { return fieldsOf(handle_); }

  private:
    uint32_t handle_ = 0xFFFFFFFFu;
};


// Points a module's host override variable (such as "OBSFEED_HOST") at a
// loopback server for one scope; unset again afterwards. The servers never
// read the environment, so setting it while one runs is safe.
class HostOverride {
  public:
    HostOverride(const char *variable, uint16_t port);
    ~HostOverride();
    HostOverride(const HostOverride &) = delete;
    HostOverride &operator=(const HostOverride &) = delete;

  private:
    std::string variable_;
};

// An event semaphore of libos2 for cancel tests.
class EventSem {
  public:
    EventSem();  // created reset
    ~EventSem(); // closed
    EventSem(const EventSem &) = delete;
    EventSem &operator=(const EventSem &) = delete;
    uint32_t handle() const { return handle_; }
    void post();
    void reset();

  private:
    uint32_t handle_ = 0;
};

} // namespace testhost
