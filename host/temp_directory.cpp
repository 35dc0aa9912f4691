#include "temp_directory.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

void RemoveAbandonedDirectories(const std::string &base) {
    DIR *dir = opendir(base.c_str());
    if (dir == nullptr)
        return;
    while (dirent *entry = readdir(dir)) {
        pid_t pid = OwnerPid(entry->d_name);
        if (pid == 0 || pid == getpid())
            continue;
        if (kill(pid, 0) == 0 || errno != ESRCH)
            continue; // alive, or not ours to ask
        struct stat info{};
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != getuid())
            continue;
        RemoveTree(dirfd(dir), entry->d_name);
    }
    closedir(dir);
}

bool TempDirectory::create(std::string *error) {
    base_ = BaseDirectory();
    if (!UsableBase(base_.c_str())) {
        *error = "cannot create a private directory in " + base_ + ": it is not a writable folder";
        return false;
    }
    return true;
}

std::string TempDirectory::path() const {
    std::lock_guard<std::mutex> hold(lock_);
    if (tried_ || base_.empty())
        return path_;
    tried_ = true;
    RemoveAbandonedDirectories(base_);
    std::string pattern = base_ + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX";
    std::string why;
    if (mkdtemp(pattern.data()) == nullptr) {
        why = "cannot create a private directory in " + base_ + ": " + std::strerror(errno);
    } else if (chmod(pattern.c_str(), 0700) != 0) { // mkdtemp gives 0700; say so whatever the umask
        why = "cannot restrict " + pattern + ": " + std::strerror(errno);
        rmdir(pattern.c_str());
    } else {
        path_ = pattern;
        return path_;
    }
    std::fprintf(stderr, "infohost: warning: %s\n", why.c_str());
    return path_;
}

void TempDirectory::remove() {
    removeFiles();
    std::lock_guard<std::mutex> hold(lock_);
    path_.clear();
    tried_ = true; // no directory after this
}

void TempDirectory::removeFiles() const {
    std::lock_guard<std::mutex> hold(lock_);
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
