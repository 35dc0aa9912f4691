// The unread body of one response: a ring of bounded capacity. It takes a
// whole chunk or nothing (the way libcurl hands chunks over), so the
// transfer is paused while a chunk does not fit. Its storage starts small
// when the transfer begins (reserve) and doubles, up to the bound, only
// when a chunk finds no room: a small reply never costs the whole ring.
#pragma once

#include <cstddef>
#include <memory>

namespace ecshttp {

class BodyBuffer {
  public:
    // At most capacity unread bytes; storage for initial of them at first.
    explicit BodyBuffer(std::size_t capacity, std::size_t initial = 0)
        : capacity_(capacity), initial_(initial == 0 || initial > capacity ? capacity : initial) {}

    // Allocates the first storage; false when there is no memory for it.
    [[nodiscard]] bool reserve();

    std::size_t size() const { return size_; }
    bool accepts(std::size_t n) const { return n <= capacity_ - size_; }
    // Appends n bytes; call only after reserve() and when accepts(n).
    // False when the storage had to grow and no memory was left.
    [[nodiscard]] bool append(const char *data, std::size_t n);
    // Moves up to max bytes out; returns how many.
    std::size_t take(void *out, std::size_t max);

  private:
    bool grow(std::size_t needed);

    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_;  // the bound
    std::size_t initial_;
    std::size_t storage_ = 0; // bytes allocated
    std::size_t start_ = 0;   // index of the oldest unread byte
    std::size_t size_ = 0;    // unread bytes
};

} // namespace ecshttp
