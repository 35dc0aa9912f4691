// The private directory that the temporary file names point into: made
// with mode 0700 under $XDG_RUNTIME_DIR (else $TMPDIR, else /tmp) and named
// infohost-PID-XXXXXX, so that a later start removes one whose process is
// gone (killed with SIGKILL, say).
#pragma once

#include <mutex>
#include <string>

// The directory is made when the first temporary name is asked for: a run
// whose modules download into memory never makes one.
class TempDirectory {
  public:
    TempDirectory() = default;
    ~TempDirectory() { remove(); }
    TempDirectory(const TempDirectory &) = delete;
    TempDirectory &operator=(const TempDirectory &) = delete;

    // Chooses the folder the directory will be made in. False with a reason.
    bool create(std::string *error);
    void remove();
    // The same without forgetting the path: for a thread that removes the
    // directory just before the process ends while others may still ask
    // for names.
    void removeFiles() const;
    // The directory, made on the first call (abandoned directories of this
    // user are removed first); empty when it cannot be made (the reason is
    // a warning on standard error, once). Safe from any thread.
    std::string path() const;

  private:
    std::string base_;
    mutable std::mutex lock_;
    mutable std::string path_;
    mutable bool tried_ = false;
};

// Removes every infohost-PID-XXXXXX directory in base that belongs to this
// user and whose process no longer exists.
void RemoveAbandonedDirectories(const std::string &base);
