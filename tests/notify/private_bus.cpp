/*
 * Runs a D-Bus daemon, and on request the recording service, as child processes around one
 * temporary folder. The constructor writes the configuration, starts the daemon, waits for its
 * socket, then starts the recorder with that bus in its environment and waits for its "ready"
 * line. Results travel through the file "calls" in the folder, which is read anew at each
 * question. Whatever step fails, the object stays not ready, and the destructor ends what was
 * started.
 */
#include "private_bus.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Starts argv with env added and standard output (with errorsToo its
// standard error as well) into outPath.
pid_t Spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &outPath,
            bool errorsToo = false) {
    // The parent leaves here with the child's pid, or -1 when the fork failed; everything below
    // runs in the child.
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        if (errorsToo)
            dup2(out, STDERR_FILENO);
        close(out);
    }
    // putenv keeps the pointer itself; the child's copy of env lasts until execvp replaces the
    // process.
    for (const std::string &entry : env)
        putenv(const_cast<char *>(entry.c_str()));
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. Ends the child at once, without running the test program's
    // exit handlers a second time.
    _exit(127);
}

// The guard matters because kill with 0 or -1 would signal a whole group of processes. Waiting
// reaps the child, so it is gone on return.
void End(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

bool WaitFor(int timeoutMs, const auto &done) {
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < until) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look after the deadline, so even a timeout of 0 checks once.
    return done();
}

// A file that does not exist yet reads as empty, so callers can poll for it.
std::string Contents(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

PrivateBus::PrivateBus(bool recorder) {
    char pattern[] = "/tmp/infohost-bus-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    folder_ = pattern;
    std::string socket = folder_ + "/bus";
    std::ofstream(folder_ + "/bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << socket
        << "</listen><auth>EXTERNAL</auth>"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    daemon_ = Spawn({"dbus-daemon", "--config-file=" + folder_ + "/bus.conf", "--nofork", "--nopidfile"}, {},
                    folder_ + "/daemon.out", true); // its notes on limits it may not raise
    struct stat info {};
    if (!WaitFor(5000, [&] { return stat(socket.c_str(), &info) == 0; }))
        return;
    if (!recorder) {
        ready_ = true;
        return;
    }
    recorder_ = Spawn({NOTIFY_RECORDER_PATH}, {environment()}, folder_ + "/calls");
    // The recorder prints this line after it owns the name, so a test's first call finds the
    // service.
    ready_ = WaitFor(5000, [&] { return Contents(folder_ + "/calls").rfind("ready\n", 0) == 0; });
}

PrivateBus::~PrivateBus() {
    End(recorder_);
    End(daemon_);
    // Comes last, since both children keep files open in the folder.
    if (!folder_.empty())
        std::system(("rm -rf '" + folder_ + "'").c_str());
}

std::string PrivateBus::environment() const {
    return "DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder_ + "/bus";
}

// Empty without a recorder, as there is no file then.
std::vector<std::string> PrivateBus::calls() const {
    std::vector<std::string> lines;
    std::istringstream text(Contents(folder_ + "/calls"));
    std::string line;
    while (std::getline(text, line)) {
        if (line != "ready")
            lines.push_back(line);
    }
    return lines;
}

bool PrivateBus::waitForCalls(std::size_t count, int timeoutMs) const {
    return WaitFor(timeoutMs, [&] { return calls().size() >= count; });
}
