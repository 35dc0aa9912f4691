// A thread's stack after a deep call: the pages below the caller's frame
// go back to the system, those of the frames still in use stay.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include "thread_memory.h"

namespace {

constexpr std::size_t kDeep = 128 * 1024;

// Touches kDeep bytes of stack below the caller.
__attribute__((noinline)) int GoDeep() {
    volatile char deep[kDeep];
    for (std::size_t i = 0; i < kDeep; i += 512)
        deep[i] = 1;
    int sum = 0;
    for (std::size_t i = 0; i < kDeep; i += 512)
        sum += deep[i];
    return sum;
}

// Resident pages of [from, to).
std::size_t ResidentPages(std::uintptr_t from, std::uintptr_t to) {
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    from &= ~(page - 1);
    std::vector<unsigned char> flags((to - from + page - 1) / page);
    if (mincore(reinterpret_cast<void *>(from), to - from, flags.data()) != 0)
        return SIZE_MAX;
    std::size_t n = 0;
    for (unsigned char f : flags)
        n += f & 1;
    return n;
}

TEST(MemoryRelease, TheStackBelowTheCallerGoesBack) {
    std::size_t before = 0, after = 0, frame = 0;
    std::thread worker([&] {
        pthread_attr_t attributes;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        void *base = nullptr;
        std::size_t size = 0;
        ASSERT_EQ(pthread_attr_getstack(&attributes, &base, &size), 0);
        pthread_attr_destroy(&attributes);
        ASSERT_GT(size, kDeep + 64 * 1024) << "the test's deep call must fit";

        ASSERT_EQ(GoDeep(), static_cast<int>(kDeep / 512));
        char here = 0;
        const auto low = reinterpret_cast<std::uintptr_t>(base);
        const auto top = reinterpret_cast<std::uintptr_t>(&here) - 8 * 1024; // below the calls from here
        before = ResidentPages(low, top);
        ReleaseUnusedStack();
        after = ResidentPages(low, top);
        volatile char live = 1; // the caller's own frame is still there
        frame = live;
    });
    worker.join();
    EXPECT_GE(before, kDeep / 4096 / 2) << "the deep call touched its pages";
    EXPECT_EQ(after, 0u) << "every page below the caller's frame is handed back";
    EXPECT_EQ(frame, 1u);
}

} // namespace
