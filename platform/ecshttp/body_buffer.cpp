#include "body_buffer.h"

#include <cstring>

namespace ecshttp {

BodyBuffer::BodyBuffer(std::size_t limit) : limit_(limit) { bytes_.reserve(limit); }

void BodyBuffer::append(const char *data, std::size_t n) {
    if (start_ > 0) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    bytes_.insert(bytes_.end(), data, data + n);
}

std::size_t BodyBuffer::take(void *out, std::size_t max) {
    std::size_t n = size() < max ? size() : max;
    if (n > 0)
        std::memcpy(out, bytes_.data() + start_, n);
    start_ += n;
    if (start_ == bytes_.size()) {
        bytes_.clear();
        start_ = 0;
    }
    return n;
}

} // namespace ecshttp
