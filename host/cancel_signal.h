// SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE post the cancel semaphore
// that Update watches; SIGUSR1 asks every instance again. The signals are
// taken by a thread of their own (sigwait), so the posting is an ordinary
// call, not work inside a signal handler. A SIGPIPE raised by a write to a
// closed pipe stays pending on the writing thread; the write then fails
// with EPIPE, which the writer handles the same way.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class RefreshRequests;

class CancelOnSignal {
  public:
    // Blocks the watched signals (and the internal stop signal) for this
    // thread and all threads started after; call before any thread starts.
    static bool blockSignals();

    CancelOnSignal() = default;
    ~CancelOnSignal() { stop(); }
    CancelOnSignal(const CancelOnSignal &) = delete;
    CancelOnSignal &operator=(const CancelOnSignal &) = delete;

    // Starts the thread; a first signal posts semaphore, a second one ends
    // the process at once after running lastWords.
    bool start(uint32_t semaphore, void (*lastWords)(void));
    void stop();
    bool fired() const { return fired_; }
    // Where SIGUSR1 goes (nullptr: nowhere); set and cleared around the
    // life of the workers.
    void refreshTo(RefreshRequests *requests);

  private:
    void run();

    std::thread thread_;
    uint32_t semaphore_ = 0;
    void (*lastWords_)(void) = nullptr;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> fired_{false};
    std::mutex refreshLock_; // refreshTo(nullptr) waits out a refresh in progress
    RefreshRequests *refresh_ = nullptr;
};
