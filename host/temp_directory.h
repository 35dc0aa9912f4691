// The private directory that the temporary file names point into: made
// with mode 0700 under $XDG_RUNTIME_DIR (else $TMPDIR, else /tmp), named
// infohost-PID-XXXXXX and owned through an flock on its file "lock", which
// the process holds for its whole life. A later start removes only the
// folders whose lock it can take: a process that was killed lets go of its
// lock, and a live one in another PID namespace (a container sharing /tmp)
// keeps its folder although its PID means nothing here.
#pragma once

#include <mutex>
#include <string>

class TempDirectory {
  public:
    TempDirectory() = default;
    ~TempDirectory() { remove(); }
    TempDirectory(const TempDirectory &) = delete;
    TempDirectory &operator=(const TempDirectory &) = delete;

    // Removes abandoned directories of this user first. False with a reason.
    bool create(std::string *error);
    // Makes the directory and its lock again when they went away (someone
    // cleaned the runtime folder). Safe from any thread. False with
    // "cannot create the temporary folder PATH: reason".
    bool ensure(std::string *error);
    void remove();
    // The same without forgetting the path: for a thread that removes the
    // directory just before the process ends while others may still read
    // path().
    void removeFiles() const;
    const std::string &path() const { return path_; }

  private:
    // A new locked directory at final (empty: infohost-PID-XXXXXX in base),
    // made under a name that clean-up leaves alone and renamed into place
    // with its lock held, so no other start sees it unlocked. 0 or errno.
    int make(const std::string &base, std::string final);

    std::string path_;
    int lockFd_ = -1;
    std::mutex mutex_; // guards lockFd_ and the making again
};

// Removes every infohost directory in base that belongs to this user and
// whose lock can be taken (one without a lock, left by an older infohost,
// when its process no longer exists).
void RemoveAbandonedDirectories(const std::string &base);
