// A worker that has done its download sleeps, often for an hour, holding
// the stack pages its deepest call touched (libcurl's calls go some
// twenty KiB deep) and leaving the pages its download freed in malloc's
// arenas. Between calls it hands both back, so a thousand sleeping
// workers hold only what their sleep and their values need.
#pragma once

// Gives the pages of the calling thread's stack below the caller's frame
// (less a margin) back to the system. Harmless on a thread whose stack it
// cannot find, such as the main thread.
void ReleaseUnusedStack();

// Hands the whole free pages of malloc's arenas back to the system, at
// most once a second in the process however many workers ask.
void TrimFreedHeap();
