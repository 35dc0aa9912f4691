// SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE end infohost; SIGUSR1 asks
// every instance again. The signals are blocked first thing in main and
// taken by a thread of their own (sigtimedwait) for the whole life of the
// process, so a signal in the first milliseconds, or while a configuration
// read blocks on a FIFO, is never the default action. Before a run has
// something to cancel, an ending signal ends the process at once with 0;
// during a run the first one posts the cancel semaphore that Update
// watches, and the process ends within kEndGraceMs even when something
// blocks the orderly end; a second one ends it at once, with 0 as well.
// The same thread looks at the parent's process id each second while the
// output is a pipe or a socket (a bar's): a parent that went away (a bar
// that was killed) ends infohost like a signal.
// A SIGPIPE raised by a write to a closed pipe stays pending on the writing
// thread; the write then fails with EPIPE, which the writer handles the
// same way.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include <sys/types.h>

class RefreshRequests;

class CancelOnSignal {
  public:
    // How long after the first ending signal the process ends at the latest.
    static constexpr int kEndGraceMs = 1500;

    // Blocks the watched signals (and the internal stop signal) for this
    // thread and all threads started after; call before any thread starts.
    static bool blockSignals();

    CancelOnSignal() = default;
    ~CancelOnSignal() { stop(); }
    CancelOnSignal(const CancelOnSignal &) = delete;
    CancelOnSignal &operator=(const CancelOnSignal &) = delete;

    // Starts the thread. lastWords runs before any end the thread makes
    // itself (it removes the private folder).
    bool start(void (*lastWords)(void));
    void stop();
    // From now on a first ending signal posts semaphore (0: ends at once).
    void cancelTo(uint32_t semaphore);
    // Where SIGUSR1 goes (nullptr: nowhere); set and cleared around the
    // life of the workers.
    void refreshTo(RefreshRequests *requests);

  private:
    void run();
    void ending(int signal); // an ending signal, or the parent gone (0)
    [[noreturn]] void endNow();

    std::thread thread_;
    void (*lastWords_)(void) = nullptr;
    pid_t parent_ = 0; // the parent at the start; 0: not watched
    std::atomic<bool> stopping_{false};
    bool fired_ = false; // only the thread touches these two
    std::chrono::steady_clock::time_point endBy_;
    std::mutex lock_; // guards semaphore_ and refresh_; refreshTo(nullptr) waits out a refresh
    uint32_t semaphore_ = 0;
    RefreshRequests *refresh_ = nullptr;
};
