// The unread body of one response: a ring of fixed capacity, allocated
// once. It takes a whole chunk or nothing (the way libcurl hands chunks
// over), so the transfer is paused while a chunk does not fit.
#pragma once

#include <cstddef>
#include <memory>

namespace ecshttp {

class BodyBuffer {
  public:
    explicit BodyBuffer(std::size_t capacity);

    std::size_t size() const { return size_; }
    bool accepts(std::size_t n) const { return n <= capacity_ - size_; }
    // Appends n bytes; call only when accepts(n).
    void append(const char *data, std::size_t n);
    // Moves up to max bytes out; returns how many.
    std::size_t take(void *out, std::size_t max);

  private:
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_;
    std::size_t start_ = 0; // index of the oldest unread byte
    std::size_t size_ = 0;  // unread bytes
};

} // namespace ecshttp
