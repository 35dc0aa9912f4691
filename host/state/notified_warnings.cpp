/*
 * Keeps a list of keys in one text file, a key per line, inside a private folder. Loading and
 * saving pass keys through the same test, so a line that the loader would drop is not written
 * either. Each call opens the folder and closes it again, and nothing stays in memory between
 * them.
 */
#include "notified_warnings.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "private_files.h"

namespace {

constexpr char kFileName[] = "notified";
constexpr std::size_t kMaxKeys = 1024;         // the warnings a run remembers, and the states
constexpr std::size_t kMaxKeyBytes = 2048;     // instance, event, area and onset
// The 1 is the line's newline: 1024 * 2049 = 2098176 bytes, so the fullest file that saving can
// produce still loads.
constexpr std::size_t kMaxFileBytes = kMaxKeys * (kMaxKeyBytes + 1);
constexpr char kSeparator = '\x1f';            // between a key's parts
constexpr char kMark = '\x1e';                 // before a key that is no warning's

bool Trusted(const std::string &key) {
    if (key.empty() || key.size() > kMaxKeyBytes)
        return false;
    for (char c : key) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative, count as below 0x20
        // and get the key refused.
        unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != kSeparator && c != kMark) || u == 0x7F)
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> LoadNotifiedWarnings(const std::string &folder, std::string *why) {
    std::vector<std::string> keys;
    int dir = private_files::OpenFolder(folder, why);
    if (dir < 0)
        return keys;
    std::string bytes;
    private_files::ReadResult read = private_files::ReadFile(dir, kFileName, kMaxFileBytes, &bytes);
    close(dir);
    if (read == private_files::ReadResult::Missing)
        return keys;
    if (read != private_files::ReadResult::Read) {
        *why = folder + "/" + kFileName + ": " +
               (read == private_files::ReadResult::TooLarge ? "too large" : "another user's file, or others may read it");
        return keys;
    }
    std::size_t at = 0;
    while (at < bytes.size() && keys.size() < kMaxKeys) {
        std::size_t end = bytes.find('\n', at);
        std::string key = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (Trusted(key))
            keys.push_back(std::move(key));
        // A last line without its newline is still read, and then ends the loop.
        at = end == std::string::npos ? bytes.size() : end + 1;
    }
    return keys;
}

bool SaveNotifiedWarnings(const std::string &folder, const std::vector<std::string> &keys, std::string *why) {
    std::string bytes;
    // The oldest keys go first: with 1030 keys, first is 6 and keys 0 to 5 are left out.
    std::size_t first = keys.size() > kMaxKeys ? keys.size() - kMaxKeys : 0;
    for (std::size_t i = first; i < keys.size(); ++i) {
        if (Trusted(keys[i]))
            bytes += keys[i] + '\n';
    }
    int dir = private_files::OpenFolder(folder, why);
    if (dir < 0)
        return false;
    bool written = private_files::WriteFile(dir, kFileName, bytes);
    // Taken before close, which may change errno.
    int error = errno;
    close(dir);
    if (!written)
        *why = folder + "/" + kFileName + ": " + std::strerror(error);
    return written;
}
