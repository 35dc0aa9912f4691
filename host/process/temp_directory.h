// The private directory that the temporary file names point into: made
// with mode 0700 under $XDG_RUNTIME_DIR (else $TMPDIR, else /tmp), named
// infohost-PID-XXXXXX and owned through an flock on its file "lock", which
// the process holds for its whole life, and marked as infohost's by its file
// "infohost-folder" (a fixed text with the user's id). A later start
// removes only folders that carry that marker and whose lock it can take: a
// process that was killed lets go of its lock, and a live one in another
// PID namespace (a container sharing /tmp) keeps its folder although its
// PID means nothing here. Of such a folder only the names infohost makes
// go (the lock, the marker, download-N.tmp), never anything below a
// subfolder, and the folder only when nothing else is left. The directory is
// made when the first name is asked for, so a run whose modules keep their
// downloads in memory never makes one.
#pragma once

#include <mutex>
#include <string>

class TempDirectory {
  public:
    TempDirectory() = default;
    ~TempDirectory() { remove(); }
    TempDirectory(const TempDirectory &) = delete;
    TempDirectory &operator=(const TempDirectory &) = delete;

    // Chooses the folder the directory will be made in. False with a reason.
    bool create(std::string *error);
    // Makes the directory and its lock: the first time (abandoned
    // directories of this user are removed first), and again when they went
    // away (someone cleaned the runtime folder); under a new name when
    // something else took the directory's place. Safe from any thread.
    // False with "cannot create the temporary folder PATH: reason".
    bool ensure(std::string *error);
    void remove();
    // The same without forgetting the path: for a thread that removes the
    // directory just before the process ends while others may still ask
    // for names.
    void removeFiles() const;
    // The directory; empty before ensure() made it. Safe from any thread.
    std::string path() const;

  private:
    // A new locked directory at final (empty: infohost-PID-XXXXXX in base),
    // made under a name that clean-up leaves alone and renamed into place
    // with its lock held, so no other start sees it unlocked. 0 or errno.
    int make(const std::string &base, std::string final);

    std::string base_;
    std::string path_;
    bool cleaned_ = false; // abandoned directories removed once
    int lockFd_ = -1;
    mutable std::mutex mutex_; // guards every member
};

// Removes every infohost directory in base that belongs to this user, holds
// infohost's marker and whose lock can be taken (one whose lock went, when
// the process its name gives no longer exists).
void RemoveAbandonedDirectories(const std::string &base);

// The folder the private directories are made in: $XDG_RUNTIME_DIR, else
// $TMPDIR, else /tmp (the first that is a writable folder).
std::string TempDirectoryBase();
