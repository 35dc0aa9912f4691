#include "body_buffer.h"

#include <algorithm>
#include <cstring>

namespace ecshttp {

BodyBuffer::BodyBuffer(std::size_t capacity) : bytes_(new char[capacity]), capacity_(capacity) {}

void BodyBuffer::append(const char *data, std::size_t n) {
    std::size_t end = (start_ + size_) % capacity_;
    std::size_t first = std::min(n, capacity_ - end); // up to the end of the storage, the rest wraps
    std::memcpy(bytes_.get() + end, data, first);
    std::memcpy(bytes_.get(), data + first, n - first);
    size_ += n;
}

std::size_t BodyBuffer::take(void *out, std::size_t max) {
    std::size_t n = std::min(size_, max);
    if (n == 0)
        return 0;
    std::size_t first = std::min(n, capacity_ - start_);
    std::memcpy(out, bytes_.get() + start_, first);
    std::memcpy(static_cast<char *>(out) + first, bytes_.get(), n - first);
    start_ = (start_ + n) % capacity_;
    size_ -= n;
    if (size_ == 0)
        start_ = 0; // the next chunk goes in without wrapping
    return n;
}

} // namespace ecshttp
