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

// Empties and removes the directory name inside the open folder parent,
// never following a link.
void RemoveTree(int parent, const char *name) {
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    if (DIR *dir = fdopendir(fd)) {
        while (dirent *entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                unlinkat(dirfd(dir), entry->d_name, 0); // only plain files are made in here
        }
        closedir(dir);
    } else {
        close(fd);
    }
    unlinkat(parent, name, AT_REMOVEDIR);
}

constexpr char kStagingPrefix[] = ".infohost-new-"; // a directory being made
constexpr char kLockName[] = "lock";
constexpr int kStagingAbandonedSeconds = 600; // no start takes that long between mkdtemp and rename

bool IsStaging(const char *name) {
    std::size_t prefix = sizeof kStagingPrefix - 1;
    return std::strncmp(name, kStagingPrefix, prefix) == 0 && std::strlen(name + prefix) == 6;
}

// The directory name in the open folder parent is abandoned: its lock can
// be taken (then *lockFd holds it), or it has no lock and its maker is gone.
bool Abandoned(int parent, const char *name, const struct stat &info, int *lockFd) {
    *lockFd = -1;
    // A folder being made has its lock file a moment before the lock: only
    // an old one is left over.
    if (IsStaging(name) && std::time(nullptr) - info.st_mtime <= kStagingAbandonedSeconds)
        return false;
    int dir = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    int lock = openat(dir, kLockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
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
    pid_t pid = OwnerPid(name); // an older infohost's folder, without a lock
    return pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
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
        RemoveTree(dirfd(dir), entry->d_name);
        if (lock >= 0)
            close(lock); // held until the folder is gone
    }
    closedir(dir);
}

int TempDirectory::make(const std::string &base, std::string final) {
    std::string staging = base + "/" + kStagingPrefix + "XXXXXX";
    if (mkdtemp(staging.data()) == nullptr)
        return errno;
    auto fail = [&](int error, int lock) {
        if (lock >= 0)
            close(lock);
        std::string parent = staging.substr(0, staging.rfind('/'));
        int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            RemoveTree(fd, staging.c_str() + parent.size() + 1);
            close(fd);
        }
        return error;
    };
    if (chmod(staging.c_str(), 0700) != 0) // mkdtemp gives 0700; say so whatever the umask
        return fail(errno, -1);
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
    if (lstat(path_.c_str(), &folder) == 0) {
        // Someone emptied or replaced it: a folder that is not ours is
        // never used; our own gets a new lock.
        if (!S_ISDIR(folder.st_mode) || folder.st_uid != getuid() || (folder.st_mode & 0077) != 0) {
            *error = FolderFailure(path_, EEXIST);
            return false;
        }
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
        return true;
    }
    std::string base = path_.substr(0, path_.rfind('/'));
    if (int failure = make(base.empty() ? "/" : base, path_); failure != 0) {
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
    if (fd < 0)
        return;
    RemoveTree(fd, name.c_str());
    close(fd);
}
