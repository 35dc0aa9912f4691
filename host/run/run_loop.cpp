#include "run_loop.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <unistd.h>

#include "ask_clock.h"
#include "wall_timer.h"
#include "click_input.h"
#include "os2api.h"
#include "output_writer.h"
#include "retry_delays.h"
#include "translation.h"
#include "view_board.h"
#include "workers.h"

namespace {

using Clock = std::chrono::steady_clock;

int OnceCode(const std::vector<const InstanceView *> &views, Format format) {
    for (const InstanceView *view : views) {
        if (StatusOf(*view) != Status::Ok)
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

// One Update of every instance at once, then the output of them all.
int RunOnce(WorkerSet &workers, ViewBoard &board, OutputStream &output, const RunSettings &settings,
            uint32_t cancel) {
    while (!workers.waitEnded(std::chrono::milliseconds(100))) {
        if (Posted(cancel))
            break;
    }
    std::vector<InstanceView> views;
    board.snapshot(&views);
    std::vector<const InstanceView *> pointers;
    for (const InstanceView &view : views)
        pointers.push_back(&view);
    int error = WriteOutput(output.round(pointers, std::time(nullptr)));
    if (error == EPIPE)
        return kExitOk; // the bar went away: end as on a signal
    if (error != 0)
        return OutputFailure(error);
    return Posted(cancel) ? kExitOk : OnceCode(pointers, settings.format);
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

int WriteOutput(const std::string &text, const std::atomic<bool> *giveUp) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno != EINTR)
                return errno;
            if (giveUp != nullptr && *giveUp)
                return EINTR;
            continue;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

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
        return Fail(kExitHost, "cannot create the output's wake-up descriptor");
    WorkerSettings workerSettings;
    workerSettings.cancel = cancel;
    workerSettings.prefs = settings.prefs;
    workerSettings.once = settings.once;
    workerSettings.second = RetrySecond();
    auto workers = std::make_unique<WorkerSet>(instances, *board, workerSettings);
    std::unique_ptr<OutputWriter> writer;
    std::string error;
    int code = kExitOk;
    if (!settings.once) {
        writer = std::make_unique<OutputWriter>(*board, output, cancel);
        if (!writer->start(&error))
            return Fail(kExitHost, error);
    }
    if (!workers->start(&error)) {
        DosPostEventSem(cancel);
        code = Fail(kExitHost, error);
    } else if (settings.once) {
        code = RunOnce(*workers, *board, output, settings, cancel);
    } else {
        signals.refreshTo(workers.get());
        ClickInput clicks;
        if (settings.format == Format::I3bar)
            clicks.start(*workers);
        AskUntilCancelled(*workers, settings, cancel);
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
    if (stuck > 0)
        workers.release();
    if (*abandoned || stuck > 0) {
        board.release();
        *abandoned = true;
    }
    return code;
}
