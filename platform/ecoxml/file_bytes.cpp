#include "file_bytes.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ecoxml {

namespace {

constexpr std::size_t kChunk = 16384; // bytes read per call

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

FileRead ReadRegularFile(const char *fileName, std::size_t limit, std::string &bytes) {
    // O_NONBLOCK: opening a pipe must not wait for a writer.
    FileDescriptor file(::open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return FileRead::kUnreadable;
    struct stat info;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return FileRead::kUnreadable;
    bytes.clear();
    // The size is only a hint: the file is read to its end as it is now.
    if (static_cast<std::size_t>(info.st_size) > limit)
        return FileRead::kTooLarge;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[kChunk];
    for (;;) {
        ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got == 0)
            return FileRead::kRead;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return FileRead::kUnreadable;
        }
        if (static_cast<std::size_t>(got) > limit - bytes.size())
            return FileRead::kTooLarge; // grown since it was looked at
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

} // namespace ecoxml
