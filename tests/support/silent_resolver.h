// A name server that never answers, for one name: a binary that links
// silent_resolver (and exports its symbols, ENABLE_EXPORTS) defines
// getaddrinfo itself, so libcurl's resolver thread blocks in a look-up of
// kSilentName until the test releases it. Every other name goes on to the
// system's getaddrinfo.
#pragma once

#include <chrono>

namespace silentresolver {

constexpr const char *kSilentName = "silent-resolver.test";

// Whether a look-up of kSilentName can reach the stub: this binary's
// getaddrinfo is the one the process binds to, and libcurl resolves on a
// thread of its own through getaddrinfo (not c-ares, not synchronously).
// When false, nothing may ask for kSilentName: the name would go out.
bool Usable(const char **why);

// Waits until a look-up of kSilentName is blocked in the stub.
bool WaitForLookUp(std::chrono::milliseconds limit);

// Every look-up blocked at this moment returns EAI_AGAIN. A look-up that is
// never released returns after a minute, so no thread outlives a test run.
void ReleaseLookUps();

} // namespace silentresolver
