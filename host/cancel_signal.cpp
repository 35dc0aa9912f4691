#include "cancel_signal.h"

#include <csignal>
#include <ctime>
#include <system_error>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "os2api.h"
#include "refresh.h"

namespace {

constexpr int kStopSignal = SIGUSR2; // wakes the thread for stop()
constexpr int kRefreshSignal = SIGUSR1;

sigset_t WatchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGQUIT);
    sigaddset(&set, SIGPIPE);
    sigaddset(&set, kRefreshSignal);
    sigaddset(&set, kStopSignal);
    return set;
}

// The message of a first signal, written only when standard error takes it
// at once: a full pipe must not hold up the end, and a closed one must not
// raise a SIGPIPE that would count as the second signal.
void SayStopping() {
    static const char kText[] = "infohost: interrupted, stopping\n";
    pollfd err = {STDERR_FILENO, POLLOUT, 0};
    if (poll(&err, 1, 0) == 1 && (err.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 && (err.revents & POLLOUT))
        (void)!write(STDERR_FILENO, kText, sizeof kText - 1); // shorter than PIPE_BUF: whole or not at all
    // A reader that closed between poll and write leaves SIGPIPE pending on
    // this thread: take it here.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    timespec now = {0, 0};
    while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
    }
}

} // namespace

bool CancelOnSignal::blockSignals() {
    sigset_t set = WatchedSignals();
    return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

bool CancelOnSignal::start(uint32_t semaphore, void (*lastWords)(void)) {
    semaphore_ = semaphore;
    lastWords_ = lastWords;
    try {
        thread_ = std::thread(&CancelOnSignal::run, this);
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

void CancelOnSignal::stop() {
    if (!thread_.joinable())
        return;
    stopping_ = true;
    pthread_kill(thread_.native_handle(), kStopSignal);
    thread_.join();
}

void CancelOnSignal::refreshTo(RefreshRequests *requests) {
    std::lock_guard<std::mutex> lock(refreshLock_);
    refresh_ = requests;
}

void CancelOnSignal::run() {
    sigset_t set = WatchedSignals();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            continue;
        if (signal == kStopSignal) {
            if (stopping_)
                return;
            continue; // not ours
        }
        if (signal == kRefreshSignal) {
            std::lock_guard<std::mutex> lock(refreshLock_);
            if (refresh_ != nullptr)
                refresh_->refreshAll();
            continue;
        }
        if (fired_.exchange(true)) {
            if (lastWords_ != nullptr)
                lastWords_();
            _exit(128 + signal);
        }
        DosPostEventSem(semaphore_); // first: the message may not get through
        if (signal != SIGPIPE)       // the bar went away: nobody reads a word
            SayStopping();
    }
}
