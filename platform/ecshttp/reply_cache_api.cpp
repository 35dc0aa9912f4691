// The cache's process-wide settings, the calling thread's tag, the warning
// callback and the entry points that set them.
#include <atomic>
#include <mutex>

#include "api_export.h"
#include "ecshttp.h"
#include "reply_cache.h"

namespace ecshttp {

namespace {

std::mutex cacheLock;
CacheSettings cacheSettings{{}, 0, kDefaultCacheBound}; // guarded by cacheLock; off until a host sets it
thread_local std::string cacheTag;
thread_local bool cacheAskAgain = false;
std::atomic<HTTPCacheWarning> warningCallback{nullptr};

} // namespace

// Returns a copy made under the lock, so folder, share time and bound belong together even if a
// host changes them during an open.
CacheSettings CurrentCacheSettings() {
    std::lock_guard<std::mutex> lock(cacheLock);
    return cacheSettings;
}

// The reference is to the calling thread's own string: the next HTTPClntSetCacheTag on that thread
// changes it, and it ends with the thread.
const std::string &CurrentCacheTag() { return cacheTag; }

bool CacheAsksAgain() { return cacheAskAgain; }

void WarnOfCacheEntry(uint32_t reason, const std::string &name) {
    // Loaded once, so a callback cleared by another thread after the test cannot turn the call
    // into one through null.
    if (HTTPCacheWarning callback = warningCallback.load())
        callback(reason, name.c_str());
}

} // namespace ecshttp

// A null or empty folder, or a shareSeconds of 0, turns the cache off for later opens; a
// boundBytes of 0 selects the default bound.
ECSHTTP_API uint32_t HTTPClntSetCache(const char *folder, uint32_t shareSeconds, uint32_t boundBytes) {
    try {
        std::lock_guard<std::mutex> lock(ecshttp::cacheLock);
        ecshttp::cacheSettings.folder = folder != nullptr ? folder : "";
        ecshttp::cacheSettings.shareSeconds = shareSeconds;
        ecshttp::cacheSettings.boundBytes = boundBytes != 0 ? boundBytes : ecshttp::kDefaultCacheBound;
    } catch (...) {
        return HTTP_NO_MEMORY;
    }
    return HTTP_OK;
}

ECSHTTP_API uint32_t HTTPClntSetCacheTag(const char *tag, uint32_t flags) {
    // Set before anything can throw, so the flag takes effect even when storing the tag fails.
    ecshttp::cacheAskAgain = (flags & HTTP_CACHE_ASK_AGAIN) != 0;
    try {
        ecshttp::cacheTag = tag != nullptr ? tag : "";
        if (ecshttp::cacheTag.size() > ecshttp::kMaxCachedTag)
            ecshttp::cacheTag.resize(ecshttp::kMaxCachedTag);
    } catch (...) {
        return HTTP_NO_MEMORY;
    }
    return HTTP_OK;
}

ECSHTTP_API uint32_t HTTPClntSetCacheWarning(HTTPCacheWarning callback) {
    ecshttp::warningCallback.store(callback);
    return HTTP_OK;
}

// A null or empty tag forgets every entry in the folder, whichever instance wrote it.
ECSHTTP_API uint32_t HTTPClntForgetCache(const char *folder, const char *tag) {
    if (folder == nullptr || folder[0] == '\0')
        return HTTP_INTERNAL;
    try {
        return ecshttp::ForgetCachedReplies(folder, tag != nullptr ? tag : "") ? uint32_t{HTTP_OK}
                                                                               : uint32_t{HTTP_INTERNAL};
    } catch (...) {
        return HTTP_INTERNAL;
    }
}
