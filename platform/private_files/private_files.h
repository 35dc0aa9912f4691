// Files that belong to the user alone: a folder of mode 0700 and files of
// mode 0600 in it, written whole or not at all (a temporary file renamed
// over the old one) and read back only when they are regular files of this user that
// no one else may read or write, within a size bound. What is read back is
// still untrusted: the caller checks every byte of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace private_files {

// Opens the folder path, making it (and any missing parent) with mode 0700.
// The folder itself must be a directory of this user, not a link; group and
// other bits of its mode are taken away. A descriptor, or -1 with *why.
[[nodiscard]] int OpenFolder(const std::string &path, std::string *why);

enum class ReadResult {
    Read,     // *bytes holds the whole file
    Missing,  // no such file
    Refused,  // not a regular file of this user with mode 0600 or less
    TooLarge, // larger than the limit
    Failed,   // it could not be read
};

// Reads the file name of the folder dir whole, at most limit bytes.
[[nodiscard]] ReadResult ReadFile(int dir, const std::string &name, std::size_t limit, std::string *bytes);

// Writes bytes as the file name of dir, mode 0600: a new temporary file
// beside it, written and renamed over name. False with errno set
// and nothing changed.
[[nodiscard]] bool WriteFile(int dir, const std::string &name, std::string_view bytes);

// The names of the regular files of dir, dot names left out (the
// temporary files are dot names).
std::vector<std::string> ListFiles(int dir);

// Removes the file name of dir; true when it is gone.
bool RemoveFile(int dir, const std::string &name);

// A file name for a key of any length: 32 hexadecimal digits of two
// 64-bit hashes. Not a secret's digest: a file keeps its whole key, and
// another key under the same name is a miss.
std::string HashedName(std::string_view key);
// True for a name HashedName can give.
bool IsHashedName(const std::string &name);

// $VARIABLE when it is an absolute path, else $HOME/fallback; empty when
// neither is known.
std::string BaseFolder(const char *variable, const char *fallback);

} // namespace private_files
