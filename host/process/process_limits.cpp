/*
 * Adjusts process-wide limits as far as the system allows: a step that fails leaves its old
 * setting, and the next still runs. Call it before starting threads, since a new default stack
 * size does not reach those already running.
 */
#include "process_limits.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kStack = kSanitizerThreadStack;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Nested, because a preprocessor without __has_feature could not parse this test on the #elif
// line.
constexpr std::size_t kStack = kSanitizerThreadStack;
#else
constexpr std::size_t kStack = kThreadStack;
#endif
#else
constexpr std::size_t kStack = kThreadStack;
#endif

void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    (void)setrlimit(RLIMIT_NOFILE, &limit); // an unlimited hard limit the kernel refuses: the soft one stays
}

void ShrinkThreadStacks() {
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) != 0)
        return;
    std::size_t current = 0;
    // Only lowers the size: in a plain build 8 MiB becomes 256 KiB, while 128 KiB stays.
    if (pthread_attr_getstacksize(&attributes, &current) == 0 && current > kStack &&
        pthread_attr_setstacksize(&attributes, kStack) == 0)
        (void)pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
}

} // namespace

void PrepareProcessLimits() {
    RaiseDescriptorLimit();
#ifdef M_ARENA_MAX
    (void)mallopt(M_ARENA_MAX, kMallocArenas);
#endif
    ShrinkThreadStacks();
}
