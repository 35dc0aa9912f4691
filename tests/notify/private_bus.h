// A private session bus for a test: dbus-daemon started on a socket in a
// folder of the test's own, and the test's notification service
// (notify_recorder) on it, each ended when the test ends.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class PrivateBus {
  public:
    // Starts the daemon and, with recorder, the notification service.
    explicit PrivateBus(bool recorder = true);
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool ready() const { return ready_; }
    // "DBUS_SESSION_BUS_ADDRESS=unix:path=..."
    std::string environment() const;
    // The Notify calls so far, one "app|icon|summary|body|urgency" each.
    std::vector<std::string> calls() const;
    // Waits up to timeoutMs for at least count calls.
    bool waitForCalls(std::size_t count, int timeoutMs) const;
    const std::string &folder() const { return folder_; }

  private:
    std::string folder_;
    pid_t daemon_ = -1;
    pid_t recorder_ = -1;
    bool ready_ = false;
};
