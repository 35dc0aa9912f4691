/*
 * Collects the numbers of the process's open descriptors by reading /proc/self/fd.
 */
#include "open_descriptors.h"

#include <dirent.h>

#include <cstdlib>

namespace testhost {

std::set<int> OpenDescriptors() {
    std::set<int> open;
    DIR *dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return open;
    // Listing the directory itself holds a descriptor open, which must not be counted.
    int own = dirfd(dir);
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        int fd = std::atoi(entry->d_name);
        if (fd != own)
            open.insert(fd);
    }
    closedir(dir);
    return open;
}

} // namespace testhost
