#include "cancel_signal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <system_error>

#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os2api.h"
#include "refresh.h"
#include "watched_signals.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStopSignal = SIGUSR2; // wakes the thread for stop()
constexpr int kRefreshSignal = SIGUSR1;
constexpr int kParentLookMs = 1000; // how often the parent's id is looked at

sigset_t WatchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kWatchedSignals)
        sigaddset(&set, signal);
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

timespec InMs(long ms) { return {ms / 1000, (ms % 1000) * 1000000L}; }

// A bar reads its programs through a pipe or a socket. Written to a file
// or a terminal, infohost may well be meant to outlive the shell that
// started it (nohup, a redirection): its parent is not watched then.
bool OutputGoesToABar() {
    struct stat out{};
    return fstat(STDOUT_FILENO, &out) == 0 && (S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode));
}

} // namespace

bool CancelOnSignal::blockSignals() {
    sigset_t set = WatchedSignals();
    return sigprocmask(SIG_BLOCK, &set, nullptr) == 0; // no thread yet: the process's mask
}

bool CancelOnSignal::start(void (*lastWords)(void)) {
    lastWords_ = lastWords;
    parent_ = OutputGoesToABar() ? getppid() : 0;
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

void CancelOnSignal::cancelTo(uint32_t semaphore) {
    std::lock_guard<std::mutex> lock(lock_);
    semaphore_ = semaphore;
}

void CancelOnSignal::refreshTo(RefreshRequests *requests) {
    std::lock_guard<std::mutex> lock(lock_);
    refresh_ = requests;
}

void CancelOnSignal::endNow() {
    if (lastWords_ != nullptr)
        lastWords_();
    _exit(0); // ended as asked: no failure to report
}

void CancelOnSignal::ending(int signal) {
    if (fired_)
        endNow(); // asked twice: no more waiting for the orderly end
    fired_ = true;
    endBy_ = Clock::now() + std::chrono::milliseconds(kEndGraceMs);
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (semaphore_ == 0)
            endNow(); // nothing runs yet that could be ended in order
        DosPostEventSem(semaphore_); // first: the message may not get through
    }
    if (signal != SIGPIPE && signal != 0) // the bar went away: nobody reads a word
        SayStopping();
}

void CancelOnSignal::run() {
    sigset_t set = WatchedSignals();
    for (;;) {
        long waitMs = kParentLookMs;
        if (fired_) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(endBy_ - Clock::now()).count();
            if (left <= 0)
                endNow(); // something blocks the orderly end (a write, a module)
            waitMs = std::min<long>(waitMs, left);
        }
        timespec wait = InMs(waitMs);
        int signal = sigtimedwait(&set, nullptr, &wait);
        if (signal < 0) {
            if (errno == EAGAIN && parent_ != 0 && getppid() != parent_ && !fired_)
                ending(0);
            continue;
        }
        if (signal == kStopSignal) {
            if (stopping_)
                return;
            continue; // not ours
        }
        if (signal == kRefreshSignal) {
            std::lock_guard<std::mutex> lock(lock_);
            if (refresh_ != nullptr)
                refresh_->refreshAll();
            continue;
        }
        ending(signal);
    }
}
