/*
 * Loops over write(2) until the whole string is out, each pass going on from where a short write
 * stopped.
 */
#include "standard_output.h"

#include <cerrno>

#include <unistd.h>

int WriteOutput(const std::string &text, const std::atomic<bool> *giveUp) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno != EINTR)
                return errno;
            // Bytes already written stay out, so the text may end in the middle.
            if (giveUp != nullptr && *giveUp)
                return EINTR;
            continue;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}
