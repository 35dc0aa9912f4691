// The configured instances: their modules loaded once each, InitModule
// before any Init, every instance's Update, GetResult and Store, then Done
// and DoneModule in the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config.h"
#include "module_binding.h"
#include "output.h"
#include "plugin.h"

enum ExitCode {
    kExitOk = 0,
    kExitShownError = 1, // --once: an instance shows an error
    kExitUsage = 2,      // the command line or the configuration is unusable
    kExitModule = 3,     // a module cannot be loaded, or Init refused an instance
    kExitHost = 4,       // the host cannot prepare (directory, semaphore, lists)
    kExitOutput = 5,     // the output cannot be written
    kExitI3blocksUrgent = 33,
};

class InstanceSet {
  public:
    InstanceSet();
    ~InstanceSet(); // Done for every instance, then DoneModule, then unload
    InstanceSet(const InstanceSet &) = delete;
    InstanceSet &operator=(const InstanceSet &) = delete;

    // Loads the modules (relative paths from baseDir), calls InitModule and
    // Init. False with one message in *error and the exit code in *code.
    bool start(const std::vector<InstanceConfig> &instances, const std::string &baseDir,
               const HostServices *services, std::string *error, int *code);

    // Update of every instance in turn (until cancelled() holds), and
    // GetResult after each Update that returned 1. True when any returned 1.
    bool round(uint32_t cancel, bool (*cancelled)(void), const DisplayPrefs &prefs);

    std::vector<const InstanceView *> views() const;

    // Each instance's settings as Store gives them back, as config sections.
    std::string storedSettings() const;

  private:
    struct Module;
    struct Instance;
    void stop();

    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<std::unique_ptr<Instance>> instances_;
};

// Every field of list, in order; false when the list cannot be walked.
bool ReadFields(uint32_t list, Fields *fields);
