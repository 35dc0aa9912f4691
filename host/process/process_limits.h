// What the process sets up for itself before any instance runs: the soft
// descriptor limit raised to the hard one (every download holds a socket,
// libcurl's wake-up pair and maybe a temporary file, and nothing here uses
// select), a bound on malloc's arenas, and smaller thread stacks, so a
// thousand instances cost megabytes, not hundreds of them.
#pragma once

#include <cstddef>

// The stack of every thread started later without attributes of its own:
// the instances' workers (std::thread) and libcurl's resolver threads. The
// deepest path (the file cycle's 32 KiB stream buffer, a TLS handshake, a
// reader) needs well under a quarter of it.
constexpr std::size_t kThreadStack = 256 * 1024;
// Sanitizer builds keep a stack four times as large for their red zones.
constexpr std::size_t kSanitizerThreadStack = 4 * kThreadStack;
// Threads share this many malloc arenas (glibc's default is eight per core).
constexpr int kMallocArenas = 4;

void PrepareProcessLimits();
