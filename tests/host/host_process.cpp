/*
 * Starts infohost with posix_spawn, its output on pipes, and turns its end into an exit code and
 * the collected text. The constructor spawns the child and keeps the parent's pipe ends. readUntil
 * and readSome append to out_; finish starts from that text, drains both pipes under a deadline
 * and reaps the child. exitsWithin may reap it earlier, and reaped_ and status_ then keep finish
 * and the destructor from waiting again. A namespace-level object points this process's state and
 * cache folders, which children inherit, at a temporary folder.
 */
#include "host_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Every infohost a test starts keeps its values and shares its replies in
// a folder of this test process alone (each test runs in a process of its
// own), never in the user's home: a test is never answered from another
// test's cache or kept values, though the loopback ports repeat. The
// variables are set in this process, so that children started through a
// shell inherit them too; a test that wants other folders passes its own.
class PrivateHome {
  public:
    // A TMPDIR that is not an absolute path is passed over for /tmp. When the folder cannot be
    // made, folder_ stays empty, the variables stay as they were and the destructor removes
    // nothing.
    PrivateHome() {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/infohost-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        folder_ = pattern;
        owner_ = getpid();
        setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder_ + "/cache").c_str(), 1);
    }
    ~PrivateHome() {
        if (!folder_.empty() && getpid() == owner_) { // not from a forked child
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

  private:
    std::string folder_;
    pid_t owner_ = 0;
};

// Constructed during static initialisation, so the variables are set before the first test starts
// a child.
const PrivateHome privateHome;

// An inherited entry gives way to an extra one of the same name: with TZ=UTC in extra, the
// inherited TZ is dropped. Two entries of one name within extra both stay, so callers replace an
// entry instead of adding a second.
std::vector<std::string> Environment(const std::vector<std::string> &extra) {
    std::vector<std::string> result;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        std::string item = *entry;
        std::string name = item.substr(0, item.find('='));
        bool replaced = false;
        for (const std::string &e : extra)
            replaced = replaced || e.substr(0, e.find('=')) == name;
        if (!replaced)
            result.push_back(item);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

// The pointers lead into texts, which must stay alive and unchanged until the spawn call returns.
// The closing null ends the array, as exec requires.
std::vector<char *> Pointers(std::vector<std::string> &texts) {
    std::vector<char *> result;
    for (std::string &text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Writes into the pipe's end until it takes no more, then makes the end
// blocking again for the child.
void Fill(int fd) {
    // O_NONBLOCK belongs to the open pipe end, which the child's descriptor 2 shares. Without the
    // old flags back, the child's writes would fail with EAGAIN instead of blocking.
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    std::string chunk(4096, 'e');
    while (write(fd, chunk.data(), chunk.size()) > 0) {
    }
    fcntl(fd, F_SETFL, flags);
}

} // namespace

HostProcess::HostProcess(const std::vector<std::string> &args, const std::vector<std::string> &env,
                         ErrorPipe errors, InputPipe input) {
    // A descriptor of -1 marks that the child inherits standard input; the later steps test for
    // it.
    int out[2], err[2], in[2] = {-1, -1};
    if (input == InputPipe::Written && pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    if (errors == ErrorPipe::Full)
        Fill(err[1]);
    std::vector<std::string> argTexts = {INFOHOST_PATH};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts = Environment(env);
    std::vector<char *> argv = Pointers(argTexts);
    std::vector<char *> envp = Pointers(envTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies, so of these pipes the child keeps just 0, 1 and 2.
    // If it kept a reading end too, its writes would never find the pipe without a reader.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (in[0] >= 0)
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    // The child starts with default signal handling and nothing blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // The two sets above count only with these flags. Ignored signals and the mask otherwise pass
    // through exec to the child.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (posix_spawn(&pid_, INFOHOST_PATH, &actions, &attributes, argv.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its writing ends, or its reads would never see end of file after the
    // child exits.
    close(out[1]);
    close(err[1]);
    if (in[0] >= 0)
        close(in[0]);
    outFd_ = out[0];
    errFd_ = err[0];
    inFd_ = in[1];
}

// The text goes out in one write; a partial write counts as failure and is not continued.
bool HostProcess::writeInput(const std::string &text) {
    return inFd_ >= 0 && write(inFd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// After finish pid_ is -1 and after exitsWithin reaped_ is set, so neither kill nor wait can hit a
// process that took over the number.
HostProcess::~HostProcess() {
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0)
        close(outFd_);
    if (errFd_ >= 0)
        close(errFd_);
    if (inFd_ >= 0)
        close(inFd_);
}

void HostProcess::signal(int number) {
    if (pid_ > 0)
        kill(pid_, number);
}

// The search covers everything read so far, so a needle that arrived earlier succeeds at once. End
// of file ends the wait with false before the time is up.
bool HostProcess::readUntil(const std::string &needle, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out_.find(needle) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (outFd_ < 0 || left.count() <= 0)
            return false;
        pollfd fd = {outFd_, POLLIN, 0};
        int ready = poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return false;
        // A timeout or an interrupted poll goes back to the top, where the remaining time is
        // worked out anew.
        if (ready <= 0)
            continue;
        char buffer[4096];
        ssize_t got = read(outFd_, buffer, sizeof buffer);
        if (got > 0)
            out_.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            return false;
    }
    return true;
}

void HostProcess::readSome(int timeoutMs) {
    pollfd fd = {outFd_, POLLIN, 0};
    if (outFd_ < 0 || poll(&fd, 1, timeoutMs) <= 0)
        return;
    char buffer[4096];
    ssize_t got = read(outFd_, buffer, sizeof buffer);
    if (got > 0)
        out_.append(buffer, static_cast<std::size_t>(got));
}

void HostProcess::closeOutput() {
    if (outFd_ >= 0)
        close(outFd_);
    outFd_ = -1;
}

void HostProcess::closeErrors() {
    if (errFd_ >= 0)
        close(errFd_);
    errFd_ = -1;
}

int HostProcess::unreadOutput() const {
    int bytes = 0;
    return outFd_ >= 0 && ioctl(outFd_, FIONREAD, &bytes) == 0 ? bytes : 0;
}

// Asks every 5 ms without reading the pipes, so a child blocked on a full pipe shows as still
// running. A call after the child was reaped returns true at once.
bool HostProcess::exitsWithin(int timeoutMs) {
    if (pid_ <= 0 || reaped_)
        return reaped_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            reaped_ = true;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Both pipes are drained together: reading one to its end first could leave the child blocked on
// the other.
HostRun HostProcess::finish(int timeoutMs) {
    HostRun run;
    run.out = out_;
    if (pid_ <= 0)
        return run;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    std::string *sinks[2] = {&run.out, &run.err};
    int open = (outFd_ >= 0) + (errFd_ >= 0);
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            if (!reaped_)
                kill(pid_, SIGKILL); // a hang: the test sees the kill as the exit
            break;
        }
        int ready = poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // poll skips an entry with a negative descriptor. The pipe itself stays open until
                // the destructor closes it.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // When exitsWithin has reaped the child, its stored status is used, as a second waitpid would
    // find no such child.
    int status = status_;
    while (!reaped_ && waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // From here the destructor has nothing to kill, and another finish returns only the text in
    // out_ with exit code -1.
    pid_ = -1;
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.exitCode = 128 + WTERMSIG(status);
    return run;
}

HostRun RunInfohost(const std::vector<std::string> &args, const std::vector<std::string> &env) {
    HostProcess process(args, env);
    return process.finish();
}

// Only standard output is redirected; standard error, the signal mask and ignored signals come
// from this process.
pid_t SpawnQuiet(const std::vector<std::string> &argv, const std::vector<std::string> &env) {
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = Environment(env);
    std::vector<char *> argp = Pointers(args), envp = Pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}
