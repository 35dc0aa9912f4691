#include "thread_memory.h"

#include <atomic>
#include <chrono>
#include <cstdint>

#include <malloc.h>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Left alone below the caller's frame: what the calls from here to the
// next wait (and a signal that arrives meanwhile) may use.
constexpr std::uintptr_t kMargin = 512;

constexpr std::chrono::seconds kTrimGap{1};
std::atomic<std::chrono::steady_clock::rep> g_lastTrim{0};

} // namespace

void ReleaseUnusedStack() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void *base = nullptr;
    std::size_t size = 0;
    int got = pthread_attr_getstack(&attributes, &base, &size);
    pthread_attr_destroy(&attributes);
    if (got != 0 || base == nullptr)
        return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    char here = 0;
    const auto frame = reinterpret_cast<std::uintptr_t>(&here);
    const auto low = (reinterpret_cast<std::uintptr_t>(base) + page - 1) & ~(page - 1);
    if (frame < low + kMargin + page || frame > reinterpret_cast<std::uintptr_t>(base) + size)
        return; // not on this stack (a sanitizer's fake frame), or too close to its end
    const std::uintptr_t end = (frame - kMargin) & ~(page - 1);
    (void)madvise(reinterpret_cast<void *>(low), end - low, MADV_DONTNEED);
}

void TrimFreedHeap() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    auto last = g_lastTrim.load();
    const auto gap = std::chrono::duration_cast<std::chrono::steady_clock::duration>(kTrimGap).count();
    if (now - last < gap || !g_lastTrim.compare_exchange_strong(last, now))
        return; // trimmed a moment ago, or another worker does it now
    (void)malloc_trim(0);
}
