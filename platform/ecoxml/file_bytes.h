// The bytes of a regular file of at most a given size. Anything else (a
// directory, a device, a pipe) is refused: pugixml's own file reading asks
// a directory for its size and tries to allocate what comes back. The
// bytes are allocated through pugixml's allocation function, so that they
// count against the load's budget and the parser can take them over.
#pragma once

#include <cstddef>

namespace ecoxml {

enum class FileRead {
    kRead,       // bytes holds the whole file
    kUnreadable, // missing, not a regular file, or a read failed
    kTooLarge,   // more than limit bytes
    kNoMemory,   // the bytes could not be allocated (the budget refused them, say)
};

// A block from pugixml's allocation function; freed with its deallocation
// function unless released to the parser.
class FileBytes {
  public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    char *data() const { return data_; }
    std::size_t size() const { return size_; }
    // Hands the block over (to load_buffer_inplace_own); it is no longer freed here.
    char *release();

  private:
    friend FileRead ReadRegularFile(const char *fileName, std::size_t limit, FileBytes &bytes);
    bool reserve(std::size_t capacity);

    char *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

FileRead ReadRegularFile(const char *fileName, std::size_t limit, FileBytes &bytes);

} // namespace ecoxml
