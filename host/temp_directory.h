// The private directory that the temporary file names point into: made
// with mode 0700 under $XDG_RUNTIME_DIR (else $TMPDIR, else /tmp) and named
// infohost-PID-XXXXXX, so that a later start removes one whose process is
// gone (killed with SIGKILL, say).
#pragma once

#include <string>

class TempDirectory {
  public:
    TempDirectory() = default;
    ~TempDirectory() { remove(); }
    TempDirectory(const TempDirectory &) = delete;
    TempDirectory &operator=(const TempDirectory &) = delete;

    // Removes abandoned directories of this user first. False with a reason.
    bool create(std::string *error);
    void remove();
    // The same without forgetting the path: for a thread that removes the
    // directory just before the process ends while others may still read
    // path().
    void removeFiles() const;
    const std::string &path() const { return path_; }

  private:
    std::string path_;
};

// Removes every infohost-PID-XXXXXX directory in base that belongs to this
// user and whose process no longer exists.
void RemoveAbandonedDirectories(const std::string &base);
