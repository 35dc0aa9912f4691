// signal_probe: preloaded into infohost by a test. Its initialiser runs
// before those of the program's own libraries and writes to the file that
// SIGNAL_PROBE_FILE names whether the signals infohost watches are blocked
// by then ("blocked", else "open").
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

__attribute__((constructor)) void Probe() {
    const char *file = std::getenv("SIGNAL_PROBE_FILE");
    if (file == nullptr)
        return;
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    bool blocked = true;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1})
        blocked = blocked && sigismember(&mask, signal) == 1;
    if (std::FILE *out = std::fopen(file, "w")) {
        std::fputs(blocked ? "blocked" : "open", out);
        std::fclose(out);
    }
}

} // namespace
