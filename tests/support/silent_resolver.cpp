/*
 * Replaces getaddrinfo for the whole binary: one name blocks on a condition variable, the rest
 * pass through to the system. A test asks Usable first, starts a look-up, waits in WaitForLookUp
 * until gBlocked counts it, then calls ReleaseLookUps. One mutex guards the state they share.
 */
#include "silent_resolver.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

#include <curl/curl.h>
#include <dlfcn.h>
#include <netdb.h>

namespace silentresolver {

namespace {

std::mutex gMutex;
std::condition_variable gChanged;
int gBlocked = 0;         // look-ups inside the stub now
unsigned gGeneration = 0; // moves at every release

using GetAddrInfo = int (*)(const char *, const char *, const addrinfo *, addrinfo **);

int BlockUntilReleased() {
    std::unique_lock<std::mutex> lock(gMutex);
    // Remembers the generation on entry, so only a later release ends the wait: entering at 3, it
    // returns once the counter reaches 4. An earlier release has no effect on it.
    unsigned generation = gGeneration;
    ++gBlocked;
    gChanged.notify_all();
    gChanged.wait_for(lock, std::chrono::minutes(1), [&] { return gGeneration != generation; });
    --gBlocked;
    return EAI_AGAIN;
}

} // namespace

bool Usable(const char **why) {
    if (dlsym(RTLD_DEFAULT, "getaddrinfo") != reinterpret_cast<void *>(&getaddrinfo)) {
        *why = "the process does not bind to this binary's getaddrinfo";
        return false;
    }
    const curl_version_info_data *curl = curl_version_info(CURLVERSION_NOW);
    if ((curl->features & CURL_VERSION_ASYNCHDNS) == 0 || curl->ares != nullptr) {
        *why = "libcurl does not resolve names on a thread through getaddrinfo";
        return false;
    }
    return true;
}

bool WaitForLookUp(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(gMutex);
    return gChanged.wait_for(lock, limit, [] { return gBlocked > 0; });
}

void ReleaseLookUps() {
    std::lock_guard<std::mutex> lock(gMutex);
    ++gGeneration;
    gChanged.notify_all();
}

} // namespace silentresolver

extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints, addrinfo **result) {
    if (node != nullptr && std::strcmp(node, silentresolver::kSilentName) == 0)
        return silentresolver::BlockUntilReleased();
    // RTLD_NEXT searches past this object; RTLD_DEFAULT could find this very function and recurse.
    static const auto system = reinterpret_cast<silentresolver::GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return system != nullptr ? system(node, service, hints, result) : EAI_SYSTEM;
}
