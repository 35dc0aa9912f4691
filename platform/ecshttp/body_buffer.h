// The unread body of one response. It takes a whole chunk or nothing (the
// way libcurl hands chunks over), and refuses a chunk that would raise it
// above its limit unless it is empty, so at most limit bytes plus one
// chunk are ever held.
#pragma once

#include <cstddef>
#include <vector>

namespace ecshttp {

class BodyBuffer {
  public:
    explicit BodyBuffer(std::size_t limit);

    std::size_t size() const { return bytes_.size() - start_; }
    bool accepts(std::size_t n) const { return size() == 0 || size() + n <= limit_; }
    // Appends n bytes; call only when accepts(n).
    void append(const char *data, std::size_t n);
    // Moves up to max bytes out; returns how many.
    std::size_t take(void *out, std::size_t max);

  private:
    std::vector<char> bytes_;
    std::size_t start_ = 0; // bytes before start_ have been taken
    std::size_t limit_;     // bytes
};

} // namespace ecshttp
