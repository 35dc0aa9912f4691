/*
 * Runs the rounds on the calling thread: update the instances, work out the shown ages, write the
 * output if something changed, then sleep on the cancel semaphore until the next round.
 * WriteOutput reports a failure as an errno, which RunRounds turns into an exit code. With once
 * set there is a single round, and the statuses of its views choose the code.
 */
#include "run_loop.h"
#include "translation.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "os2api.h"

namespace {

// Milliseconds to the next round: just past the start of the next minute,
// so that a module with a time-of-day schedule is asked in every minute.
uint32_t WaitMs(unsigned intervalSeconds) {
    if (intervalSeconds != 0)
        return intervalSeconds * 1000u;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // At 12:00:59.800 the remainder is 59800, so the wait is 700 ms and ends half a second into
    // 12:01.
    return static_cast<uint32_t>(60000 - ms % 60000 + 500);
}

// Each view adds a semicolon, stale or not, so an age that moves from one view to another changes
// the string: with only the second of three views stale it is ";age;;".
std::string Ages(const std::vector<const InstanceView *> &views, std::time_t now) {
    std::string ages;
    for (const InstanceView *view : views)
        ages += (StatusOf(*view) == Status::Stale ? AgeText(view->fetched, now) : "") + ";";
    return ages;
}

int OnceCode(const std::vector<const InstanceView *> &views, Format format) {
    for (const InstanceView *view : views) {
        // The first view that is not Ok decides, and a stale one counts as not Ok.
        if (StatusOf(*view) != Status::Ok)
            return format == Format::I3blocks ? kExitI3blocksUrgent : kExitShownError;
    }
    return kExitOk;
}

} // namespace

int WriteOutput(const std::string &text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int RunRounds(InstanceSet &instances, OutputStream &output, const RunSettings &settings, uint32_t cancel,
              bool (*cancelled)(void)) {
    std::string shownAges;
    bool first = true;
    for (;;) {
        bool updated = instances.round(cancel, cancelled, settings.prefs);
        std::time_t now = std::time(nullptr);
        std::vector<const InstanceView *> views = instances.views();
        std::string ages = Ages(views, now);
        if (settings.once || updated || first || ages != shownAges) {
            shownAges = ages;
            first = false;
            int error = WriteOutput(output.round(views, now));
            if (error == EPIPE)
                return kExitOk; // the bar went away: end as on a signal
            if (error != 0) {
                std::fputs("infohost: ", stderr);
                std::fprintf(stderr, HostText("cannot write the output: %s"), std::strerror(error));
                std::fputc('\n', stderr);
                return kExitOutput;
            }
        }
        // Tested after the write, so what the last round brought still goes out, and before once,
        // so a cancelled run returns kExitOk whatever the statuses.
        if (cancelled())
            return kExitOk;
        if (settings.once)
            return OnceCode(views, settings.format);
        // This wait is also the sleep between rounds: a posted semaphore gives NO_ERROR and ends
        // the run, a timeout starts the next round.
        if (DosWaitEventSem(cancel, WaitMs(settings.intervalSeconds)) == NO_ERROR)
            return kExitOk;
    }
}
