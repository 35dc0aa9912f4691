#include "cancel_signal.h"

#include <csignal>
#include <cstdio>
#include <system_error>

#include <pthread.h>
#include <unistd.h>

#include "os2api.h"

namespace {

constexpr int kStopSignal = SIGUSR1; // wakes the thread for stop()

sigset_t WatchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGQUIT);
    sigaddset(&set, SIGPIPE);
    sigaddset(&set, kStopSignal);
    return set;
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
        if (fired_.exchange(true)) {
            if (lastWords_ != nullptr)
                lastWords_();
            _exit(128 + signal);
        }
        if (signal != SIGPIPE) // the bar went away: nobody reads a word
            std::fputs("infohost: interrupted, stopping\n", stderr);
        DosPostEventSem(semaphore_);
    }
}
