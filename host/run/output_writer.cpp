#include "output_writer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <system_error>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "os2api.h"
#include "standard_output.h"
#include "translation.h"

namespace {

// Sent to the writer by finish(): a write blocked on a full pipe returns.
constexpr int kInterruptSignal = SIGUSR2;
constexpr int kIdleLookMs = 1000; // how often a shown age is checked

void Interrupted(int) {}

// The ages that the stale instances show at now: a change is news.
std::string Ages(const std::vector<const InstanceView *> &views, std::time_t now) {
    std::string ages;
    for (const InstanceView *view : views)
        ages += (StatusOf(*view) == Status::Stale ? AgeText(view->fetched, now) : "") + ";";
    return ages;
}

} // namespace

OutputWriter::OutputWriter(ViewBoard &board, OutputStream &output, uint32_t cancel)
    : board_(board), output_(output), cancel_(cancel) {}

OutputWriter::~OutputWriter() {
    if (thread_.joinable())
        finish(Clock::now());
}

bool OutputWriter::start(std::string *error) {
    struct sigaction action{};
    action.sa_handler = Interrupted; // no SA_RESTART: the blocked write returns
    sigemptyset(&action.sa_mask);
    if (sigaction(kInterruptSignal, &action, nullptr) != 0) {
        *error = HostText("cannot prepare the output thread");
        return false;
    }
    try {
        thread_ = std::thread(&OutputWriter::run, this);
    } catch (const std::system_error &) {
        *error = HostText("cannot start the output thread");
        return false;
    }
    return true;
}

bool OutputWriter::finish(Clock::time_point deadline) {
    if (!thread_.joinable())
        return true;
    finishing_ = true;
    board_.wake();
    std::unique_lock<std::mutex> lock(doneLock_);
    if (!doneChanged_.wait_until(lock, deadline, [this] { return done_; })) {
        // Stuck in a write: interrupt it until it notices (a signal that
        // lands just before the write begins is not enough on its own).
        auto giveUp = Clock::now() + std::chrono::milliseconds(500);
        while (!done_ && Clock::now() < giveUp) {
            pthread_kill(thread_.native_handle(), kInterruptSignal);
            doneChanged_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; });
        }
    }
    bool ended = done_;
    lock.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach(); // the process ends without it
    return ended;
}

void OutputWriter::end(bool readerGone, int failure) {
    readerGone_ = readerGone;
    failure_ = failure;
    if (readerGone || failure != 0)
        DosPostEventSem(cancel_); // the run ends as on a signal
}

void OutputWriter::run() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, kInterruptSignal);
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);

    const Clock::time_point started = Clock::now();
    uint64_t written = 0; // the version last written; 0: nothing yet
    uint64_t observed = 0; // the version last shown to the observer
    std::string shownAges, shownText;
    std::vector<InstanceView> views, shownViews;
    for (;;) {
        uint64_t version = board_.snapshot(&views);
        std::vector<const InstanceView *> pointers;
        for (const InstanceView &view : views)
            pointers.push_back(&view);
        std::time_t now = std::time(nullptr);
        std::string ages = Ages(pointers, now);
        if (observer_ && version != observed) {
            observer_(pointers);
            observed = version;
        }
        bool mayWrite = written != 0 || finishing_ || board_.allAnswered() || Clock::now() >= started + kFirstOutputGrace;
        // A new version that shows what was written (a retry that failed
        // as the last one did) writes nothing.
        if (mayWrite && version != written && written != 0 && views == shownViews && ages == shownAges)
            written = version;
        if (mayWrite && (version != written || ages != shownAges)) {
            std::string text = output_.round(pointers, now);
            // A download of the same values again (a refresh, the next
            // hourly one) renders the same text: nothing new to write.
            if (written != 0 && text == shownText) {
                written = version;
                shownAges = ages;
                shownViews = views;
                continue;
            }
            int error = WriteOutput(text, &finishing_); // finish() could not wait for the reader
            if (error == EPIPE) {
                end(true, 0);
                break;
            }
            if (error == EINTR)
                break;
            if (error != 0) {
                end(false, error);
                break;
            }
            written = version;
            shownAges = ages;
            shownViews = views;
            shownText = std::move(text);
            continue; // something newer may have come meanwhile
        }
        if (finishing_)
            break;
        int timeout = kIdleLookMs;
        if (written == 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(started + kFirstOutputGrace - Clock::now());
            timeout = static_cast<int>(std::max<long long>(1, std::min<long long>(left.count() + 1, kIdleLookMs)));
        }
        pollfd fds[2] = {{STDOUT_FILENO, 0, 0}, {board_.wakeFd(), POLLIN, 0}};
        if (poll(fds, 2, timeout) < 0 && errno != EINTR)
            continue;
        if (fds[0].revents & POLLNVAL) {
            end(false, EBADF);
            break;
        }
        if (fds[0].revents & (POLLERR | POLLHUP)) {
            end(true, 0); // the bar went away (a pipe without reader, a closed socket)
            break;
        }
        if (fds[1].revents & POLLIN)
            board_.drain();
    }
    {
        std::lock_guard<std::mutex> lock(doneLock_);
        done_ = true;
    }
    doneChanged_.notify_all();
}
