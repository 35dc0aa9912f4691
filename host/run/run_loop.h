// The run of "infohost run": a worker thread per instance, the writer of
// standard output, and this loop, which asks every instance at the start of
// every minute (or --interval) and after the machine wakes, until a signal
// or a reader that went away posts the cancel semaphore. --once: one
// Update of every instance side by side, then one output.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

#include "cancel_signal.h"
#include "instances.h"
#include "kept_views.h"
#include "notify/notify_events.h"
#include "output.h"

struct RunSettings {
    bool once = false;
    unsigned intervalSeconds = 0; // 0: at the start of every minute
    Format format = Format::Text;
    DisplayPrefs prefs{};
    const KeptViews *kept = nullptr; // where good views are kept; null: nowhere
    std::string controlFolder;       // where "infohost toggle" finds this run; empty: nowhere
    std::set<std::string> toggled;   // the instances that have a template-alt
    NotifySettings notify; // nothing to notify: no bus is asked
};

// How long the end of a run waits for the workers to leave their module
// calls, and then for the writer's last output: together within a second
// of the signal.
constexpr unsigned kWorkerEndMs = 600;
constexpr unsigned kWriterEndMs = 250;
// Then for the notifications still queued (a --once run's above all).
constexpr unsigned kNotifyEndMs = 150;

// The exit code of the run (see ExitCode). *abandoned: a worker was still
// inside a module call when the run ended; its instance got no Done, and
// the caller must end the process with _exit once the private folder is
// gone (the worker still runs module code).
int RunInstances(InstanceSet &instances, OutputStream &output, const RunSettings &settings, uint32_t cancel,
                 CancelOnSignal &signals, bool *abandoned);
