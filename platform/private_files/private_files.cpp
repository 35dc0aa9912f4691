/*
 * Keeps small files inside a folder that is reached through an open descriptor. OpenFolder creates
 * and checks the folder and returns that descriptor, which the caller owns, closes, and passes as
 * dir to the calls that read, write, list and remove. Writing goes through a dot-named temporary
 * file that is renamed over the target, so a reader opens either the old file or the complete new
 * one, and listing skips dot names. BaseFolder and HashedName only build strings: a starting path
 * and a fixed-length file name for a key.
 */
#include "private_files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace private_files {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr int kNameTries = 16; // temporary names tried before giving up

// Makes path and its missing parents, each with mode 0700.
bool MakeFolders(const std::string &path) {
    // EEXIST also comes back when path is a plain file or a link; OpenFolder catches that when it
    // opens the path as a directory.
    if (mkdir(path.c_str(), kFolderMode) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    // Drops the last component and makes the rest first: for /home/u/a/b with a missing, the
    // recursion makes /home/u/a. A path with no parent left to make ends the recursion.
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    if (!MakeFolders(path.substr(0, slash)))
        return false;
    // Another process may have made the folder since the first attempt, so EEXIST counts as
    // success here too.
    return mkdir(path.c_str(), kFolderMode) == 0 || errno == EEXIST;
}

// Eight random characters from the kernel (no generator state in every
// thread: a thousand workers each carried 2.5 KiB of it); should that
// fail, the time and a counter still make each name differ, and the
// exclusive create tries again on a clash.
std::string TemporaryName(const std::string &name) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    static std::atomic<uint64_t> counter{0};
    unsigned char bytes[8];
    // A short result is treated like a failure, since part of bytes would be left unset.
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        uint64_t mixed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (++counter * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(getpid()) << 40);
        std::memcpy(bytes, &mixed, sizeof bytes);
    }
    std::string out = "." + name + ".";
    // The size of kDigits includes its closing null, hence 36 characters to choose from: byte 200
    // gives 200 % 36 = 20, the letter k.
    for (unsigned char byte : bytes)
        out += kDigits[byte % (sizeof kDigits - 1)];
    return out;
}

// The caller supplies the starting hash, so one key can yield different values. The multiplication
// wraps modulo 2^64, which unsigned arithmetic defines.
uint64_t Fnv1a(std::string_view text, uint64_t hash) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace

std::string HashedName(std::string_view key) {
    static const char kHex[] = "0123456789abcdef";
    // The second start is the first with its 32-bit halves swapped. Changing either one renames
    // the file of every key, so files already stored would no longer be found.
    uint64_t parts[2] = {Fnv1a(key, 0xcbf29ce484222325ull), Fnv1a(key, 0x84222325cbf29ce4ull)};
    std::string name;
    for (uint64_t part : parts) {
        // Goes from the top four bits to the lowest and keeps leading zeros, so each part gives 16
        // digits and the name has the 32 that IsHashedName demands.
        for (int shift = 60; shift >= 0; shift -= 4)
            name += kHex[(part >> shift) & 0xf];
    }
    return name;
}

bool IsHashedName(const std::string &name) {
    return name.size() == 32 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
}

int OpenFolder(const std::string &path, std::string *why) {
    if (path.empty() || path[0] != '/') {
        *why = "no folder (neither the XDG variable nor HOME is set)";
        return -1;
    }
    if (!MakeFolders(path)) {
        *why = path + ": " + std::strerror(errno);
        return -1;
    }
    // O_NOFOLLOW refuses a link only in the last component; links in the parent folders are still
    // followed.
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *why = path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // Checks the opened descriptor rather than the path, so a folder swapped in under that name
    // afterwards cannot alter the answer.
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        *why = path + ": not a folder of this user";
        return -1;
    }
    // Mode 0755 leaves 055 here and is reset to 0700; a mode without group and other bits, such as
    // 0500, stays as it is.
    if ((st.st_mode & 077) != 0 && fchmod(fd, kFolderMode) != 0) {
        close(fd);
        *why = path + ": " + std::strerror(errno);
        return -1;
    }
    return fd;
}

ReadResult ReadFile(int dir, const std::string &name, std::size_t limit, std::string *bytes) {
    bytes->clear();
    // The file's type is known only after the open, and without O_NONBLOCK opening a FIFO would
    // hang until a writer came.
    int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : errno == ELOOP ? ReadResult::Refused : ReadResult::Failed;
    struct stat st {};
    ReadResult result = ReadResult::Read;
    if (fstat(fd, &st) != 0)
        result = ReadResult::Failed;
    else if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        result = ReadResult::Refused;
    else if (static_cast<unsigned long long>(st.st_size) > limit)
        result = ReadResult::TooLarge;
    if (result == ReadResult::Read) {
        // A failed allocation becomes a result instead of an exception, which would skip the close
        // below and leak fd.
        try {
            bytes->resize(static_cast<std::size_t>(st.st_size));
        } catch (...) {
            result = ReadResult::Failed;
        }
    }
    std::size_t done = 0;
    while (result == ReadResult::Read && done < bytes->size()) {
        ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) { // shorter than its size: cut while we read
            bytes->resize(done);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    if (result != ReadResult::Read)
        bytes->clear();
    return result;
}

bool WriteFile(int dir, const std::string &name, std::string_view bytes) {
    std::string temporary;
    int fd = -1;
    for (int i = 0; i < kNameTries && fd < 0; ++i) {
        temporary = TemporaryName(name);
        fd = openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
        // Only a name clash is worth another try; other errors would meet the next name as well.
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, kFileMode) == 0; // whatever the umask
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as failure, or the loop could spin without progress.
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // No fsync: these files are kept values and shared replies that the
    // next download makes again, and every reader checks a file whole, so
    // one cut by a power loss is set aside like any damaged one. A sync
    // would make every run of a bar wait for the disk.
    int saved = errno;
    // close stands first so that it runs even when ok is already false.
    ok = close(fd) == 0 && ok;
    if (ok && renameat(dir, temporary.c_str(), dir, name.c_str()) == 0)
        return true;
    saved = errno != 0 ? errno : saved;
    unlinkat(dir, temporary.c_str(), 0);
    // unlinkat may overwrite errno, and the caller is to see why the write failed.
    errno = saved;
    return false;
}

std::vector<std::string> ListFiles(int dir) {
    std::vector<std::string> names;
    // closedir closes the descriptor given to fdopendir, so a duplicate is handed over and the
    // caller's dir stays open.
    int copy = dup(dir);
    if (copy < 0)
        return names;
    DIR *listing = fdopendir(copy);
    if (listing == nullptr) {
        close(copy);
        return names;
    }
    // The duplicate shares its read position with dir; without the rewind, a second listing would
    // start where the last one ended.
    rewinddir(listing);
    while (dirent *entry = readdir(listing)) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat st {};
        // A link is judged as itself and left out, even when it points to a regular file.
        if (fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            names.emplace_back(entry->d_name);
    }
    closedir(listing);
    return names;
}

bool RemoveFile(int dir, const std::string &name) { return unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT; }

std::string BaseFolder(const char *variable, const char *fallback) {
    const char *value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return value;
    const char *home = std::getenv("HOME");
    // An empty result is refused by OpenFolder, which accepts only absolute paths.
    if (home == nullptr || home[0] != '/')
        return {};
    return std::string(home) + "/" + fallback;
}

} // namespace private_files
