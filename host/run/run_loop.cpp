#include "run_loop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "ask_clock.h"
#include "wall_timer.h"
#include "click_input.h"
#include "control_socket.h"
#include "notify/desktop_notifier.h"
#include "notified_warnings.h"
#include "os2api.h"
#include "output_writer.h"
#include "retry_delays.h"
#include "standard_output.h"
#include "translation.h"
#include "view_board.h"
#include "workers.h"

namespace {

using Clock = std::chrono::steady_clock;

int OnceCode(const std::vector<const InstanceView *> &views, Format format) {
    for (const InstanceView *view : views) {
        if (!Fresh(StatusOf(*view)))
            return format == Format::I3blocks ? kExitI3blocksUrgent : kExitShownError;
    }
    return kExitOk;
}

int OutputFailure(int error) {
    std::fputs("infohost: ", stderr);
    std::fprintf(stderr, HostText("cannot write the output: %s"), std::strerror(error));
    std::fputc('\n', stderr);
    return kExitOutput;
}

constexpr int kOnceLookMs = 100; // how often --once looks at the cancel and its reader

// Standard output is a pipe or socket whose reader went away.
bool ReaderGone() {
    pollfd out = {STDOUT_FILENO, 0, 0};
    return poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0;
}

// WriteOutput that a posted cancel ends (ECANCELED): a reader that does not
// read holds the write only until a signal. It writes only when the output
// takes more (pieces of PIPE_BUF, which a pipe with room takes at once).
int WriteUnlessCancelled(const std::string &text, uint32_t cancel) {
    std::size_t done = 0;
    while (done < text.size()) {
        pollfd out = {STDOUT_FILENO, POLLOUT, 0};
        int ready = poll(&out, 1, kOnceLookMs);
        if (ready < 0 && errno != EINTR)
            return errno;
        if (ready <= 0) {
            if (Posted(cancel))
                return ECANCELED;
            continue;
        }
        if (out.revents & (POLLERR | POLLHUP))
            return EPIPE;
        ssize_t n = write(STDOUT_FILENO, text.data() + done, std::min<std::size_t>(text.size() - done, PIPE_BUF));
        if (n < 0) {
            if (errno != EINTR && errno != EAGAIN)
                return errno;
            continue;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The notifications of a run: nullptr when none are asked for, or when the
// session bus cannot be reached (then with one warning, now).
struct RunNotifications {
    std::unique_ptr<NotifyWatcher> watcher;
    std::unique_ptr<DesktopNotifier> notifier;

    std::string keptIn; // where what was told is kept; empty: for this run only
    std::vector<std::string> saved; // what the file holds now

    // folder: where the kept views are, or empty (the demo keeps nothing).
    void start(const NotifySettings &settings, const std::string &folder) {
        if (!settings.any())
            return;
        auto sender = std::make_unique<DesktopNotifier>();
        std::string why;
        if (!sender->start(&why)) {
            std::fprintf(stderr, "infohost: %s: %s\n", HostText("warning: no desktop notifications"), why.c_str());
            return;
        }
        watcher = std::make_unique<NotifyWatcher>(settings);
        notifier = std::move(sender);
        keptIn = folder;
        if (!keptIn.empty()) {
            std::vector<std::string> told = LoadNotifiedWarnings(keptIn, &why);
            if (told.empty() && !why.empty())
                std::fprintf(stderr, "infohost: warning: %s\n", why.c_str());
            watcher->recall(told);
            saved = std::move(told);
        }
    }
    void observe(const std::vector<const InstanceView *> &views) {
        if (!watcher)
            return;
        std::vector<Notification> news = watcher->observe(views);
        if (!keptIn.empty()) {
            std::vector<std::string> told = watcher->announced();
            std::string why;
            if (told != saved && SaveNotifiedWarnings(keptIn, told, &why))
                saved = std::move(told);
            else if (!why.empty())
                std::fprintf(stderr, "infohost: warning: %s\n", why.c_str());
        }
        if (!news.empty())
            notifier->post(std::move(news));
    }
};

// One Update of every instance at once, then the output of them all. A
// reader that goes away meanwhile ends it as a signal does.
int RunOnce(WorkerSet &workers, ViewBoard &board, OutputStream &output, const RunSettings &settings,
            uint32_t cancel, RunNotifications &notifications) {
    while (!workers.waitEnded(std::chrono::milliseconds(kOnceLookMs))) {
        if (Posted(cancel))
            break;
        if (ReaderGone()) {
            DosPostEventSem(cancel);
            return kExitOk;
        }
    }
    std::vector<InstanceView> views;
    board.snapshot(&views);
    std::vector<const InstanceView *> pointers;
    for (const InstanceView &view : views)
        pointers.push_back(&view);
    std::time_t now = std::time(nullptr);
    notifications.observe(pointers);
    int error = WriteUnlessCancelled(output.round(pointers, now), cancel);
    if (error == EPIPE || error == ECANCELED)
        return kExitOk; // the bar went away, or a signal: end as asked
    if (error != 0)
        return OutputFailure(error);
    std::vector<InstanceView> shown = output.shown(pointers, now); // a hidden stand-in's failure shows nowhere
    std::vector<const InstanceView *> shownPointers;
    for (const InstanceView &view : shown)
        shownPointers.push_back(&view);
    return Posted(cancel) ? kExitOk : OnceCode(shownPointers, settings.format);
}

// Asks the instances on the clock until the cancel semaphore is posted.
void AskUntilCancelled(WorkerSet &workers, const RunSettings &settings, uint32_t cancel) {
    AskClock clock(settings.intervalSeconds);
    WallTimer timer;
    int cancelFd = -1;
    if (timer.ok() && DosQueryEventSemFd(cancel, &cancelFd) == NO_ERROR) {
        for (;;) {
            if (timer.sleep(clock.untilNextMs(), cancelFd) && Posted(cancel))
                return;
            if (clock.due())
                workers.askAll();
        }
    }
    for (;;) { // without the descriptors: a look every second
        APIRET waited = DosWaitEventSem(cancel, clock.waitMs());
        if (waited != ERROR_TIMEOUT)
            return; // posted (or the semaphore is gone)
        if (clock.due())
            workers.askAll();
    }
}

} // namespace

int RunInstances(InstanceSet &instances, OutputStream &output, const RunSettings &settings, uint32_t cancel,
                 CancelOnSignal &signals, bool *abandoned) {
    *abandoned = false;
    std::vector<InstanceView> first;
    for (std::size_t i = 0; i < instances.size(); ++i)
        first.push_back(instances.firstView(i));
    // Held by pointer: a worker left inside a module call keeps using them
    // until the process ends.
    auto board = std::make_unique<ViewBoard>(std::move(first));
    if (!board->ready())
        return Fail(kExitHost, HostText("cannot create the output's wake-up descriptor"));
    WorkerSettings workerSettings;
    workerSettings.cancel = cancel;
    workerSettings.prefs = settings.prefs;
    workerSettings.once = settings.once;
    workerSettings.kept = settings.kept;
    workerSettings.second = RetrySecond();
    auto workers = std::make_unique<WorkerSet>(instances, *board, workerSettings);
    std::unique_ptr<OutputWriter> writer;
    std::string error;
    int code = kExitOk;
    // Held by pointer like the board: an abandoned writer may still post.
    auto notifications = std::make_unique<RunNotifications>();
    notifications->start(settings.notify, settings.kept != nullptr ? KeptViewFolder() : std::string());
    if (!settings.once) {
        writer = std::make_unique<OutputWriter>(*board, output, cancel);
        if (notifications->watcher)
            writer->observeWith([n = notifications.get()](const std::vector<const InstanceView *> &views) {
                n->observe(views);
            });
        if (!writer->start(&error))
            return Fail(kExitHost, error);
    }
    if (!workers->start(&error)) {
        DosPostEventSem(cancel);
        code = Fail(kExitHost, error);
    } else if (settings.once) {
        code = RunOnce(*workers, *board, output, settings, cancel, *notifications);
    } else {
        signals.refreshTo(workers.get());
        ClickInput clicks;
        if (settings.format == Format::I3bar)
            clicks.start(*workers, *board, settings.toggled);
        ControlSocket control;
        std::string why;
        if (!settings.controlFolder.empty() && !control.start(settings.controlFolder, *board, &why))
            Fail(kExitOk, "warning: " + why + "; infohost toggle cannot reach this run");
        AskUntilCancelled(*workers, settings, cancel);
        control.stop();
        clicks.stop();
        signals.refreshTo(nullptr);
    }
    DosPostEventSem(cancel); // --once ends its workers the same way
    std::size_t stuck = workers->stop(Clock::now() + std::chrono::milliseconds(kWorkerEndMs));
    if (writer) {
        bool ended = writer->finish(Clock::now() + std::chrono::milliseconds(kWriterEndMs));
        if (code == kExitOk && writer->failure() != 0)
            code = OutputFailure(writer->failure());
        if (!ended) {
            writer.release(); // its thread may still touch it and the board
            *abandoned = true;
        }
    }
    if (notifications->notifier) {
        // A writer left behind may still post; a call still under way
        // keeps the sender's thread.
        if (*abandoned || !notifications->notifier->finish(Clock::now() + std::chrono::milliseconds(kNotifyEndMs)))
            notifications.release();
    }
    if (stuck > 0)
        workers.release();
    if (*abandoned || stuck > 0) {
        board.release();
        *abandoned = true;
    }
    return code;
}
