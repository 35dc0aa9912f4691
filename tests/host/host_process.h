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

// Standard error of the child: a pipe the test reads, or one that is
// already full when the child starts (its writes block).
enum class ErrorPipe { Empty, Full };

// Standard input of the child: the test's own, or a pipe the test writes
// (i3bar's click events).
enum class InputPipe { Inherited, Written };

class HostProcess {
  public:
    // env: extra "NAME=value" entries over the test's own environment.
    HostProcess(const std::vector<std::string> &args, const std::vector<std::string> &env = {},
                ErrorPipe errors = ErrorPipe::Empty, InputPipe input = InputPipe::Inherited);
    ~HostProcess(); // kills a child that is still running
    HostProcess(const HostProcess &) = delete;
    HostProcess &operator=(const HostProcess &) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int number);
    // Reads standard output until it holds needle (true) or timeoutMs pass.
    bool readUntil(const std::string &needle, int timeoutMs = 20000);
    // Reads what arrives within timeoutMs (one read at most).
    void readSome(int timeoutMs);
    // Writes text to the child's standard input (InputPipe::Written).
    bool writeInput(const std::string &text);
    // Output read so far.
    const std::string &output() const { return out_; }
    // Closes the reading end of standard output: the child's next write
    // finds no reader, as when a status bar goes away.
    void closeOutput();
    // The same for standard error.
    void closeErrors();
    // Bytes of output written and not yet read.
    int unreadOutput() const;
    // Waits up to timeoutMs for the child to end without reading its
    // output (a reader that does not read); true when it ended.
    bool exitsWithin(int timeoutMs);
    // Collects the output until the child exits (killed after timeoutMs).
    HostRun finish(int timeoutMs = 20000);

  private:
    pid_t pid_ = -1;
    bool reaped_ = false; // by exitsWithin; status_ holds its status
    int status_ = 0;
    int outFd_ = -1;
    int errFd_ = -1;
    int inFd_ = -1;
    std::string out_; // read by readUntil, handed on by finish
};

// Starts infohost with args and waits for it.
HostRun RunInfohost(const std::vector<std::string> &args, const std::vector<std::string> &env = {});

// Starts argv[0] (looked for on PATH) with argv and env added to this
// process's environment, its standard output to /dev/null: its pid, 0 on
// failure. The caller waits for it.
pid_t SpawnQuiet(const std::vector<std::string> &argv, const std::vector<std::string> &env);
