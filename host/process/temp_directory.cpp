#include "temp_directory.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text.h"
#include "translation.h"

namespace {

constexpr char kPrefix[] = "infohost-";
constexpr char kMarkerName[] = "infohost-folder"; // what proves a folder ours

bool UsableBase(const char *dir) {
    struct stat info{};
    return dir != nullptr && dir[0] == '/' && stat(dir, &info) == 0 && S_ISDIR(info.st_mode) &&
           access(dir, W_OK | X_OK) == 0;
}

std::string BaseDirectory() {
    for (const char *variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char *dir = std::getenv(variable);
        if (UsableBase(dir))
            return dir;
    }
    return "/tmp";
}

// The PID in "infohost-PID-XXXXXX", 0 for any other name.
pid_t OwnerPid(const char *name) {
    std::size_t prefix = sizeof kPrefix - 1;
    if (std::strncmp(name, kPrefix, prefix) != 0)
        return 0;
    const char *digits = name + prefix;
    char *end = nullptr;
    long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || std::strlen(end + 1) != 6 || pid <= 0 || pid > 0x3FFFFFFF)
        return 0;
    return static_cast<pid_t>(pid);
}

constexpr char kStagingPrefix[] = ".infohost-new-"; // a directory being made
constexpr char kLockName[] = "lock";
constexpr char kDownloadPrefix[] = "download-"; // download-N.tmp, the names slot 2 hands out
constexpr char kDownloadSuffix[] = ".tmp";
constexpr int kStagingAbandonedSeconds = 600; // no start takes that long between mkdtemp and rename

// The marker's content: what only infohost writes, with the user's id, so
// that a look-alike folder of the user's is never taken for one of ours.
std::string MarkerText() { return "infohost private folder\nuser " + std::to_string(getuid()) + "\n"; }

bool IsStaging(const char *name) {
    std::size_t prefix = sizeof kStagingPrefix - 1;
    return std::strncmp(name, kStagingPrefix, prefix) == 0 && std::strlen(name + prefix) == 6;
}

bool IsDownloadName(const char *name) {
    std::size_t prefix = sizeof kDownloadPrefix - 1, suffix = sizeof kDownloadSuffix - 1;
    std::size_t length = std::strlen(name);
    if (length <= prefix + suffix || std::strncmp(name, kDownloadPrefix, prefix) != 0 ||
        std::strcmp(name + length - suffix, kDownloadSuffix) != 0)
        return false;
    for (std::size_t i = prefix; i < length - suffix; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

// A name that infohost itself makes inside its folder.
bool IsOwnFileName(const char *name) {
    return std::strcmp(name, kLockName) == 0 || std::strcmp(name, kMarkerName) == 0 || IsDownloadName(name);
}

// Removes the names infohost makes inside the open folder parent's
// directory name (never following a link, never below a subfolder), the
// marker last, then the directory if nothing else is left in it.
void RemoveOwnFiles(int parent, const char *name) {
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    if (DIR *dir = fdopendir(fd)) {
        while (dirent *entry = readdir(dir)) {
            if (IsOwnFileName(entry->d_name) && std::strcmp(entry->d_name, kMarkerName) != 0)
                unlinkat(dirfd(dir), entry->d_name, 0); // a subfolder of that name fails: left alone
        }
        unlinkat(dirfd(dir), kMarkerName, 0);
        closedir(dir);
    } else {
        close(fd);
    }
    unlinkat(parent, name, AT_REMOVEDIR); // fails while anything of someone else's is inside
}

// The open directory dir holds infohost's marker for this user: a plain
// file of this user with exactly the marker's text.
bool HasOurMarker(int dir) {
    int fd = openat(dir, kMarkerName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string expected = MarkerText();
    struct stat info{};
    char text[128];
    ssize_t length = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid() &&
        static_cast<std::size_t>(info.st_size) == expected.size())
        length = read(fd, text, sizeof text);
    close(fd);
    return length == static_cast<ssize_t>(expected.size()) && expected.compare(0, expected.size(), text,
                                                                                 expected.size()) == 0;
}

// The directory name in the open folder parent is one that infohost made
// (its marker proves it) and is abandoned: its lock can be taken (then
// *lockFd holds it), or it has no lock and its maker is gone.
bool Abandoned(int parent, const char *name, const struct stat &info, int *lockFd) {
    *lockFd = -1;
    // A folder being made has its lock file a moment before the lock: only
    // an old one is left over.
    if (IsStaging(name) && std::time(nullptr) - info.st_mtime <= kStagingAbandonedSeconds)
        return false;
    int dir = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    struct stat opened{};
    if (fstat(dir, &opened) != 0 || opened.st_uid != getuid() || (opened.st_mode & 0077) != 0 ||
        !HasOurMarker(dir)) {
        close(dir);
        return false; // not provably ours: never touched
    }
    int lock = openat(dir, kLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    int openError = errno;
    close(dir);
    if (lock >= 0) {
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
            *lockFd = lock;
            return true;
        }
        close(lock);
        return false; // a live owner, whatever its PID namespace
    }
    if (openError != ENOENT)
        return false;
    if (IsStaging(name))
        return true;
    pid_t pid = OwnerPid(name); // a folder whose lock went, its maker's PID in its name
    return pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
}

// Writes the marker into the folder at path (this process's own). 0 or errno.
int WriteMarker(const std::string &path) {
    int fd = open((path + "/" + kMarkerName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    std::string text = MarkerText();
    int error = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : (errno ? errno : EIO);
    if (close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

std::string FolderFailure(const std::string &path, int error) {
    char text[1024];
    TextFormat(text, sizeof text, HostText("cannot create the temporary folder %s: %s"), path.c_str(),
               std::strerror(error));
    return text;
}

} // namespace

void RemoveAbandonedDirectories(const std::string &base) {
    DIR *dir = opendir(base.c_str());
    if (dir == nullptr)
        return;
    while (dirent *entry = readdir(dir)) {
        if (OwnerPid(entry->d_name) == 0 && !IsStaging(entry->d_name))
            continue;
        struct stat info{};
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != getuid())
            continue;
        int lock = -1;
        if (!Abandoned(dirfd(dir), entry->d_name, info, &lock))
            continue;
        RemoveOwnFiles(dirfd(dir), entry->d_name);
        if (lock >= 0)
            close(lock); // held until the folder is gone
    }
    closedir(dir);
}

int TempDirectory::make(const std::string &base, std::string final) {
    std::string staging = base + "/" + kStagingPrefix + "XXXXXX";
    if (mkdtemp(staging.data()) == nullptr)
        return errno;
    // Removed by its names on every way out: that needs no descriptor, so a
    // start at the descriptor limit leaves nothing behind either.
    auto fail = [&](int error, int lock) {
        if (lock >= 0)
            close(lock);
        unlink((staging + "/" + kLockName).c_str());
        unlink((staging + "/" + kMarkerName).c_str());
        rmdir(staging.c_str());
        return error;
    };
    if (chmod(staging.c_str(), 0700) != 0) // mkdtemp gives 0700; say so whatever the umask
        return fail(errno, -1);
    if (int error = WriteMarker(staging); error != 0)
        return fail(error, -1);
    int lock = open((staging + "/" + kLockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0)
        return fail(errno, -1);
    if (flock(lock, LOCK_EX | LOCK_NB) != 0)
        return fail(errno, lock);
    if (final.empty())
        final = base + "/" + kPrefix + std::to_string(getpid()) + "-" + staging.substr(staging.size() - 6);
    if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) != 0)
        return fail(errno, lock);
    if (lockFd_ >= 0)
        close(lockFd_);
    lockFd_ = lock;
    path_ = final;
    return 0;
}

bool TempDirectory::create(std::string *error) {
    std::lock_guard<std::mutex> guard(mutex_);
    base_ = BaseDirectory();
    if (!UsableBase(base_.c_str())) {
        *error = Printed(HostText("cannot create a private directory in %s: it is not a writable folder"),
                         base_.c_str());
        return false;
    }
    return true;
}

std::string TempDirectory::path() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return path_;
}

bool TempDirectory::ensure(std::string *error) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (base_.empty())
        return false; // removed, or never created
    if (path_.empty()) {
        if (!cleaned_)
            RemoveAbandonedDirectories(base_);
        cleaned_ = true;
        if (int failure = make(base_, {}); failure != 0) {
            *error = FolderFailure(base_, failure);
            return false;
        }
        return true;
    }
    struct stat held{}, found{};
    if (lockFd_ >= 0 && fstat(lockFd_, &held) == 0 &&
        stat((path_ + "/" + kLockName).c_str(), &found) == 0 && found.st_dev == held.st_dev &&
        found.st_ino == held.st_ino)
        return true; // the folder and the lock this process holds
    struct stat folder{};
    bool present = lstat(path_.c_str(), &folder) == 0;
    bool gone = !present && errno == ENOENT;
    if (present && S_ISDIR(folder.st_mode) && folder.st_uid == getuid() && (folder.st_mode & 0077) == 0) {
        // Our own folder, emptied by someone: a new lock and marker in it.
        int lock = open((path_ + "/" + kLockName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
            int failure = errno;
            if (lock >= 0)
                close(lock);
            *error = FolderFailure(path_, failure);
            return false;
        }
        if (lockFd_ >= 0)
            close(lockFd_);
        lockFd_ = lock;
        if (int failure = WriteMarker(path_); failure != 0) {
            *error = FolderFailure(path_, failure);
            return false;
        }
        return true;
    }
    // Gone: made again at the same place. Something else in its place (a
    // file, a link, a folder not ours) is never used or touched: a folder
    // under a new name instead.
    std::string base = path_.substr(0, path_.rfind('/'));
    if (base.empty())
        base = "/";
    int failure = gone ? make(base, path_) : EEXIST;
    if (failure == EEXIST || failure == ENOTEMPTY)
        failure = make(base, {});
    if (failure != 0) {
        *error = FolderFailure(path_, failure);
        return false;
    }
    return true;
}

void TempDirectory::remove() {
    removeFiles();
    std::lock_guard<std::mutex> guard(mutex_);
    if (lockFd_ >= 0)
        close(lockFd_);
    lockFd_ = -1;
    path_.clear();
    base_.clear(); // no directory after this
}

void TempDirectory::removeFiles() const {
    std::lock_guard<std::mutex> guard(mutex_);
    if (path_.empty())
        return;
    std::string parent = path_.substr(0, path_.rfind('/'));
    std::string name = path_.substr(path_.rfind('/') + 1);
    int fd = open(parent.empty() ? "/" : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        RemoveOwnFiles(fd, name.c_str());
        close(fd);
    }
    struct stat left{};
    if (lstat(path_.c_str(), &left) == 0 && S_ISDIR(left.st_mode)) {
        // No descriptor to be had (the process is at its limit): what this
        // process put there goes by name; the downloads' files went already.
        unlink((path_ + "/" + kLockName).c_str());
        unlink((path_ + "/" + kMarkerName).c_str());
        rmdir(path_.c_str());
    }
}

std::string TempDirectoryBase() { return BaseDirectory(); }
