// The configured instances: their modules loaded once each, InitModule
// before any Init, every instance's Update, GetResult and Store, then Done
// and DoneModule in the end. The calls of one instance may come from a
// thread of its own (one at a time); InitModule and DoneModule run while
// no instance call is in progress.
#pragma once

#include <cstddef>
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

// "infohost: message" on standard error; returns code.
int Fail(int code, const std::string &message);

// The cancel semaphore (or any event semaphore) is posted, looked at
// without waiting.
bool Posted(uint32_t semaphore);

// What an Update brought.
enum class UpdateOutcome {
    Nothing,   // no download was due
    Data,      // new fields
    Failure,   // a failed download (or no temporary folder): worth a retry
    Cancelled, // the cancel semaphore was posted
};

class InstanceSet {
  public:
    InstanceSet();
    ~InstanceSet(); // end(), then unload
    InstanceSet(const InstanceSet &) = delete;
    InstanceSet &operator=(const InstanceSet &) = delete;

    // Loads the modules (relative paths from baseDir), calls InitModule and
    // Init. False with one message in *error and the exit code in *code.
    bool start(const std::vector<InstanceConfig> &instances, const std::string &baseDir,
               const HostServices *services, std::string *error, int *code);

    std::size_t size() const { return instances_.size(); }
    // What instance i shows before its first download.
    InstanceView firstView(std::size_t i) const;
    void setFirstView(std::size_t i, InstanceView view);
    const InstanceConfig &configOf(std::size_t i) const;

    // Update of instance i, and GetResult when it returned 1, folded into
    // *view (the last good fields stay through a failure).
    UpdateOutcome update(std::size_t i, uint32_t cancel, const DisplayPrefs &prefs, InstanceView *view);
    // Done, then Init again with the same settings: a new instance
    // downloads on its first Update. False with the refusal in *error; the
    // instance then has no block until a later recreate succeeds.
    bool recreate(std::size_t i, std::string *error);
    // Instance i is still inside a call that will not return in time: no
    // Done for it, and its module is neither ended nor unloaded.
    void abandon(std::size_t i);
    // Done for every instance, then DoneModule. With an abandoned instance
    // the rest stays as it is, and the set must never be destroyed (the
    // caller ends the process with _exit): its thread may still read it.
    void end();

    // Each instance's settings as Store gives them back, as config sections.
    std::string storedSettings() const;

  private:
    struct Module;
    struct Instance;
    bool init(Instance &instance, std::string *error, int *code);
    void done(Instance &instance); // Done and the block freed, when there is one

    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<std::unique_ptr<Instance>> instances_;
};

// Every field of list, in order; false when the list cannot be walked.
bool ReadFields(uint32_t list, Fields *fields);
