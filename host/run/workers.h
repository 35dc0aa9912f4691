// One thread per instance: it calls that instance's Update (and GetResult)
// when asked, re-creates the instance after a failure or on request, and
// leaves each new view on the board. A download that stalls holds up only
// its own instance.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "instances.h"
#include "kept_views.h"
#include "plugin.h"
#include "refresh.h"
#include "view_board.h"

struct WorkerSettings {
    uint32_t cancel = 0;  // posted when the run ends
    DisplayPrefs prefs{};
    bool once = false;    // one Update each, then the worker ends
    std::chrono::milliseconds second{1000}; // one second of the retry delays (RetrySecond)
    const KeptViews *kept = nullptr; // where good views are kept; null: nowhere
};

class WorkerSet : public RefreshRequests {
  public:
    using Clock = std::chrono::steady_clock;

    WorkerSet(InstanceSet &instances, ViewBoard &board, const WorkerSettings &settings);
    ~WorkerSet() override; // stops what still runs, waiting as long as it takes
    WorkerSet(const WorkerSet &) = delete;
    WorkerSet &operator=(const WorkerSet &) = delete;

    // Starts every worker; each asks its instance at once. False with a reason.
    bool start(std::string *error);

    // Update of every instance now; the module's own schedule decides.
    void askAll();
    void refreshAll() override;
    bool refreshInstance(const std::string &name) override;

    // True when every worker has ended (with once: each had its Update),
    // waiting at most wait.
    bool waitEnded(std::chrono::milliseconds wait);
    // Ends every worker (the cancel semaphore already posted) and waits for
    // them until deadline. A worker still inside a module call then is left
    // to the end of the process: its instance is abandoned (no Done). The
    // number of such workers.
    std::size_t stop(Clock::time_point deadline);

  private:
    class Worker;
    struct Ends {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t count = 0; // workers whose thread has left its loop
    };

    InstanceSet &instances_;
    ViewBoard &board_;
    WorkerSettings settings_;
    Ends ends_;
    std::vector<std::unique_ptr<Worker>> workers_;
};
