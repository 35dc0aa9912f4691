#include "file_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

namespace ecoxml {

namespace {

constexpr std::size_t kChunk = 16384; // bytes read per call, and the least block

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

} // namespace

FileBytes::~FileBytes() {
    if (data_ != nullptr)
        pugi::get_memory_deallocation_function()(data_);
}

char *FileBytes::release() {
    char *block = data_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return block;
}

bool FileBytes::reserve(std::size_t capacity) {
    if (capacity <= capacity_)
        return true;
    auto *grown = static_cast<char *>(pugi::get_memory_allocation_function()(capacity));
    if (grown == nullptr)
        return false;
    if (data_ != nullptr) {
        std::memcpy(grown, data_, size_);
        pugi::get_memory_deallocation_function()(data_);
    }
    data_ = grown;
    capacity_ = capacity;
    return true;
}

FileRead ReadRegularFile(const char *fileName, std::size_t limit, FileBytes &bytes) {
    // O_NONBLOCK: opening a pipe must not wait for a writer.
    FileDescriptor file(::open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return FileRead::kUnreadable;
    struct stat info;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return FileRead::kUnreadable;
    // The size is only a hint: the file is read to its end as it is now.
    if (static_cast<std::size_t>(info.st_size) > limit)
        return FileRead::kTooLarge;
    // One byte beyond the size, so the end is seen without growing.
    if (!bytes.reserve(std::max<std::size_t>(static_cast<std::size_t>(info.st_size) + 1, kChunk)))
        return FileRead::kNoMemory;
    for (;;) {
        if (bytes.size_ == bytes.capacity_ &&
            !bytes.reserve(std::min(limit + 1, bytes.capacity_ + std::max(bytes.capacity_, kChunk))))
            return FileRead::kNoMemory;
        ssize_t got = ::read(file.get(), bytes.data_ + bytes.size_, bytes.capacity_ - bytes.size_);
        if (got == 0)
            return FileRead::kRead;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return FileRead::kUnreadable;
        }
        bytes.size_ += static_cast<std::size_t>(got);
        if (bytes.size_ > limit)
            return FileRead::kTooLarge; // grown since it was looked at
    }
}

} // namespace ecoxml
