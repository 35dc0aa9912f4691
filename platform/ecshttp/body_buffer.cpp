#include "body_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ecshttp {

bool BodyBuffer::reserve() {
    if (!bytes_) {
        bytes_.reset(new (std::nothrow) char[initial_]);
        storage_ = bytes_ ? initial_ : 0;
    }
    return bytes_ != nullptr;
}

// Storage for at least needed unread bytes, the unread ones moved to its start.
bool BodyBuffer::grow(std::size_t needed) {
    std::size_t larger = std::max<std::size_t>(storage_, 1);
    while (larger < needed)
        larger *= 2;
    larger = std::min(larger, capacity_);
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[larger]);
    if (!bytes)
        return false;
    std::size_t n = take(bytes.get(), size_);
    bytes_ = std::move(bytes);
    storage_ = larger;
    start_ = 0;
    size_ = n;
    return true;
}

bool BodyBuffer::append(const char *data, std::size_t n) {
    if (n > storage_ - size_ && !grow(size_ + n))
        return false;
    std::size_t end = (start_ + size_) % storage_;
    std::size_t first = std::min(n, storage_ - end); // up to the end of the storage, the rest wraps
    std::memcpy(bytes_.get() + end, data, first);
    std::memcpy(bytes_.get(), data + first, n - first);
    size_ += n;
    return true;
}

std::size_t BodyBuffer::take(void *out, std::size_t max) {
    std::size_t n = std::min(size_, max);
    if (n == 0)
        return 0;
    std::size_t first = std::min(n, storage_ - start_);
    std::memcpy(out, bytes_.get() + start_, first);
    std::memcpy(static_cast<char *>(out) + first, bytes_.get(), n - first);
    start_ = (start_ + n) % storage_;
    size_ -= n;
    if (size_ == 0)
        start_ = 0; // the next chunk goes in without wrapping
    return n;
}

} // namespace ecshttp
