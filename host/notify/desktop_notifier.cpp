/*
 * Sends desktop notifications from a thread of its own, through a library opened at run time, so a
 * slow notification service does not hold up the caller. start opens the library and the bus and
 * launches run; post queues work for it, and finish drains the queue and ends the thread. lock_
 * guards the queue and the idle_, stopping_ and ended_ flags, and changed_ announces changes to
 * them in both directions.
 */
#include "desktop_notifier.h"

#include <cstdio>
#include <system_error>

#include <dlfcn.h>

#include "data_paths.h"
#include "translation.h"

namespace {

constexpr uint32_t kCallTimeoutMs = 2000; // a notification service that does not answer

} // namespace

DesktopNotifier::~DesktopNotifier() {
    // An idle thread ends at once; one inside a call gets the call's time.
    finish(Clock::now() + std::chrono::milliseconds(kCallTimeoutMs + 100));
}

bool DesktopNotifier::start(std::string *error) {
    std::string tried;
    // The first library that opens is used; the reasons of those that failed are reported only if
    // none does.
    for (const std::string &path : NotifyLibraryPaths()) {
        library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library_ != nullptr)
            break;
        const char *why = dlerror();
        tried += (tried.empty() ? "" : "; ") + std::string(why != nullptr ? why : path);
    }
    if (library_ == nullptr) {
        *error = tried;
        return false;
    }
    auto open = reinterpret_cast<NotifyOpenFunction>(dlsym(library_, NOTIFY_OPEN_SYMBOL));
    send_ = reinterpret_cast<NotifySendFunction>(dlsym(library_, NOTIFY_SEND_SYMBOL));
    close_ = reinterpret_cast<NotifyCloseFunction>(dlsym(library_, NOTIFY_CLOSE_SYMBOL));
    if (open == nullptr || send_ == nullptr || close_ == nullptr) {
        *error = "infohost_notify.so lacks its entry points";
        return false;
    }
    char why[256] = "";
    bus_ = open(kCallTimeoutMs, why, sizeof why);
    if (bus_ == nullptr) {
        *error = why;
        return false;
    }
    try {
        thread_ = std::thread(&DesktopNotifier::run, this);
    } catch (const std::system_error &) {
        // Without a thread nobody would send, so the bus is closed again and the null bus_ makes
        // post drop what it is given.
        close_(bus_);
        bus_ = nullptr;
        *error = "cannot start the notification thread";
        return false;
    }
    return true;
}

void DesktopNotifier::post(std::vector<Notification> notifications) {
    if (notifications.empty() || bus_ == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (Notification &n : notifications)
            queue_.push_back(std::move(n));
    }
    changed_.notify_all();
}

// Both waits share one deadline. Returns false if the thread had not ended by then; a second call
// finds no joinable thread and returns true.
bool DesktopNotifier::finish(Clock::time_point deadline) {
    if (!thread_.joinable())
        return true;
    std::unique_lock<std::mutex> guard(lock_);
    // An empty queue is not enough: run takes a notification out before sending it, and idle_
    // stays false until that call returns.
    changed_.wait_until(guard, deadline, [this] { return queue_.empty() && idle_; });
    // Set even when the wait ran out; run tests it before the queue, so notifications still
    // waiting are dropped.
    stopping_ = true;
    changed_.notify_all();
    bool ended = changed_.wait_until(guard, deadline, [this] { return ended_; });
    guard.unlock();
    if (ended) {
        thread_.join();
        // Closed only after the join, when no send_ can be using the bus any more. The other
        // branch leaves it open for the call still running.
        close_(bus_);
    } else {
        thread_.detach(); // inside a call: the process ends without it
    }
    bus_ = nullptr;
    return ended;
}

void DesktopNotifier::run() {
    bool warned = false;
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            break;
        Notification n = std::move(queue_.front());
        queue_.pop_front();
        // Changed under the same lock as the pop, so finish cannot see an empty queue and an idle
        // thread while a notification is on its way.
        idle_ = false;
        // The lock is released during the call, so post can go on queueing while the service is
        // slow.
        guard.unlock();
        std::string app = "infohost: " + n.instance; // the instance tags the notification
        char why[256] = "";
        int result = send_(bus_, app.c_str(), n.icon.c_str(), n.summary.c_str(), n.body.c_str(),
                           static_cast<uint8_t>(n.urgency), why, sizeof why);
        if (result < 0 && !warned) { // one warning a run, not one a notification
            warned = true;
            std::fprintf(stderr, "infohost: %s: %s\n", HostText("warning: a desktop notification was not sent"), why);
        }
        guard.lock();
        idle_ = true;
        changed_.notify_all();
    }
    ended_ = true;
    changed_.notify_all();
}
