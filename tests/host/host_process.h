// Runs build/bin/infohost as a child process for the host tests, with its
// output captured and its run bounded in time.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct HostRun {
    int exitCode = -1; // 128 + signal when a signal ended it
    std::string out;
    std::string err;
};

class HostProcess {
  public:
    // env: extra "NAME=value" entries over the test's own environment.
    HostProcess(const std::vector<std::string> &args, const std::vector<std::string> &env = {});
    ~HostProcess(); // kills a child that is still running
    HostProcess(const HostProcess &) = delete;
    HostProcess &operator=(const HostProcess &) = delete;

    bool started() const { return pid_ > 0; }
    void signal(int number);
    // Reads standard output until it holds needle (true) or timeoutMs pass.
    bool readUntil(const std::string &needle, int timeoutMs = 20000);
    // Output read so far.
    const std::string &output() const { return out_; }
    // Closes the reading end of standard output: the child's next write
    // finds no reader, as when a status bar goes away.
    void closeOutput();
    // Collects the output until the child exits (killed after timeoutMs).
    HostRun finish(int timeoutMs = 20000);

  private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_; // read by readUntil, handed on by finish
};

// Starts infohost with args and waits for it.
HostRun RunInfohost(const std::vector<std::string> &args, const std::vector<std::string> &env = {});
