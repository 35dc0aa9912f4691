/*
 * Prepares the folder of shared replies and hands it to the HTTP client with the share time and
 * size bound; an empty result means that nothing is shared.
 */
#include "shared_replies.h"

#include <cstdio>

#include <unistd.h>

#include "ecshttp.h"
#include "private_files.h"
#include "translation.h"

namespace {

void WarnOfEntry(uint32_t reason, const char *path) {
    const char *why = reason == 2 ? HostText("another user's file, or others may read it")
                                  : HostText("cut short or damaged");
    std::fputs("infohost: ", stderr);
    // The translated text is the format, so it must keep both %s, the path before the reason.
    std::fprintf(stderr, HostText("warning: the shared reply %s is ignored: %s"), path, why);
    std::fputc('\n', stderr);
}

} // namespace

std::string ReplyCacheFolder() {
    std::string base = private_files::BaseFolder("XDG_CACHE_HOME", ".cache");
    return base.empty() ? base : base + "/infohost";
}

std::string ShareReplies(const NetworkConfig &network) {
    if (network.shareSeconds == 0)
        return {};
    std::string folder = ReplyCacheFolder();
    std::string why;
    int dir = private_files::OpenFolder(folder, &why);
    if (dir < 0) {
        std::fputs("infohost: ", stderr);
        std::fprintf(stderr, HostText("warning: replies are not shared: %s"), why.c_str());
        std::fputc('\n', stderr);
        return {};
    }
    // The folder was opened only to make sure it can be had; the client gets its path, not this
    // descriptor.
    close(dir);
    HTTPClntSetCacheWarning(WarnOfEntry);
    if (HTTPClntSetCache(folder.c_str(), network.shareSeconds, kReplyCacheBound) != HTTP_OK)
        return {};
    return folder;
}
