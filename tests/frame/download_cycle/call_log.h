// What the download cycle asked of ecshttp and of the cancel poll, in
// order. The test binary links the frame with --wrap for HTTPClntOpen,
// HTTPClntWait, HTTPClntRead, HTTPClntClose and SysEventWait, so every call
// the cycle makes passes through here to the real function. A test may also
// make the first Wait or Read answer a code of its choosing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace calllog {

struct Call {
    enum Kind { Open, Wait, Read, Poll, Close } kind;
    uint32_t result;            // the code (Poll: 1 posted, 0 not)
    uint32_t connection = 0;    // Open (when it succeeded), Close
    uint32_t size = 0;          // Read: the room offered; Poll: the time-out
    uint32_t count = 0;         // Read: bytes stored
};

extern std::vector<Call> calls;
extern std::optional<uint32_t> injectWait; // the next Wait returns this instead
extern std::optional<uint32_t> injectRead; // the next Read returns this instead

void Reset();

} // namespace calllog
