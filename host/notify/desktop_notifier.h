// Sends the run's notifications to the session bus on a thread of its
// own, in order, so that a slow notification service holds up neither the
// output nor the instances. Without a session bus (or the library that
// reaches it) it warns once, at the start, and sends nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "notify_bus.h"
#include "notify_events.h"

class DesktopNotifier {
  public:
    using Clock = std::chrono::steady_clock;

    DesktopNotifier() = default;
    ~DesktopNotifier(); // finish, waiting at most for a call under way
    DesktopNotifier(const DesktopNotifier &) = delete;
    DesktopNotifier &operator=(const DesktopNotifier &) = delete;

    // Loads the library, connects to the bus and starts the thread. False
    // with the reason in *error: nothing is sent then.
    bool start(std::string *error);
    // Queues notifications; never blocks on the bus.
    void post(std::vector<Notification> notifications);
    // Sends what is queued until deadline, then ends the thread. False
    // when a call was still under way: the thread is left to the end of
    // the process, and this object must be too.
    bool finish(Clock::time_point deadline);

  private:
    void run();

    void *library_ = nullptr;
    void *bus_ = nullptr;
    NotifySendFunction send_ = nullptr;
    NotifyCloseFunction close_ = nullptr;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Notification> queue_; // guarded by lock_
    bool stopping_ = false;          // guarded by lock_
    bool idle_ = true;               // guarded by lock_: no call under way
    bool ended_ = false;             // guarded by lock_
};
