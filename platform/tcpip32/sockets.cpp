// sock_init, soclose and os2_select: the stack's calls over the system's
// descriptors. os2_select uses poll, so any descriptor number works.
#include <cerrno>
#include <climits>
#include <new>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "tcpip32.h"
#include "tcpip32_export.h"

extern "C" TCPIP32_EXPORT int sock_init(void) { return 0; }

extern "C" TCPIP32_EXPORT int soclose(int socket) { return close(socket) == 0 ? 0 : -1; }

// The array holds the read, write and exception sockets in that order: with counts 2, 1 and 1,
// entries 0 and 1 wait for input, 2 for output and 3 for exceptions. Entries that are not ready
// are overwritten with -1, so the caller must refill the array before the next wait.
extern "C" TCPIP32_EXPORT int os2_select(int *sockets, int noreads, int nowrites, int noexcepts, long timeout) {
    if (noreads < 0 || nowrites < 0 || noexcepts < 0 || (sockets == nullptr && noreads + nowrites + noexcepts > 0)) {
        errno = EINVAL;
        return -1;
    }
    const long total = static_cast<long>(noreads) + nowrites + noexcepts;
    std::vector<pollfd> entries;
    try {
        entries.resize(static_cast<std::size_t>(total));
    } catch (const std::bad_alloc &) {
        errno = ENOBUFS;
        return -1;
    }
    for (long i = 0; i < total; ++i) {
        short events = i < noreads ? POLLIN : i < noreads + nowrites ? POLLOUT : POLLPRI;
        entries[i] = pollfd{sockets[i], events, 0};
    }
    // poll takes an int of milliseconds: a negative timeout waits without limit, a larger one is
    // cut to INT_MAX.
    int wait = timeout < 0 ? -1 : timeout > INT_MAX ? INT_MAX : static_cast<int>(timeout);
    int rc;
    // Only an unlimited wait resumes after a signal; repeating a timed one would start its full
    // time again.
    do {
        rc = poll(entries.data(), entries.size(), wait);
    } while (rc < 0 && errno == EINTR && wait < 0);
    if (rc < 0)
        return -1;
    int ready = 0;
    for (long i = 0; i < total; ++i) {
        if ((entries[i].revents & POLLNVAL) != 0) {
            errno = EBADF;
            return -1;
        }
        // A closed or failed connection is ready: the next call reports it.
        short wanted = entries[i].events | POLLHUP | POLLERR;
        // poll ignores negative descriptors and reports no events for them, so a -1 entry stays -1
        // and is not counted.
        if ((entries[i].revents & wanted) != 0)
            ++ready;
        else
            sockets[i] = -1;
    }
    return ready;
}
