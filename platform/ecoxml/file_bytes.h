// The bytes of a regular file of at most a given size. Anything else (a
// directory, a device, a pipe) is refused: pugixml's own file reading asks
// a directory for its size and tries to allocate what comes back.
#pragma once

#include <cstddef>
#include <string>

namespace ecoxml {

enum class FileRead {
    kRead,       // bytes holds the whole file
    kUnreadable, // missing, not a regular file, or a read failed
    kTooLarge,   // more than limit bytes (bytes then holds no more than that)
};

FileRead ReadRegularFile(const char *fileName, std::size_t limit, std::string &bytes);

} // namespace ecoxml
