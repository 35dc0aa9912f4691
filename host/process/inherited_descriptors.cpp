#include "inherited_descriptors.h"

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

void CloseInheritedDescriptors() {
    if (close_range(3, ~0U, 0) == 0)
        return;
    // A kernel without close_range: each one up to the limit (bounded, as
    // the limit may be vast).
    rlimit limit{};
    rlim_t highest = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
    highest = std::min<rlim_t>(highest, 1 << 16);
    for (rlim_t fd = 3; fd < highest; ++fd)
        close(static_cast<int>(fd));
}
