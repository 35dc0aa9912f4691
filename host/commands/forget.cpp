/*
 * Removes stored state from two folders, kept views and shared replies, either wholesale or by a
 * key derived from each instance given, and carries on past a failure so that one does not keep
 * the rest.
 */
#include "forget.h"

#include <cstdio>

#include "ecshttp.h"
#include "instances.h"
#include "kept_views.h"
#include "shared_replies.h"
#include "translation.h"

int ForgetState(const HostConfig &config, bool all) {
    std::string views = KeptViewFolder();
    std::string replies = ReplyCacheFolder();
    if (views.empty() || replies.empty())
        return Fail(kExitHost, HostText("neither XDG_STATE_HOME nor HOME is set: no kept values to forget"));
    bool ok = true;
    if (all) {
        ok = ForgetKeptViews(views, nullptr) && ok;
        // The call stands left of && ok, so it runs even when the views failed; with ok first, the
        // replies would then be left behind.
        ok = HTTPClntForgetCache(replies.c_str(), nullptr) == HTTP_OK && ok;
    } else {
        for (const InstanceConfig &instance : config.instances) {
            KeptKey key = KeptKeyOf(instance, DisplayPrefs{});
            ok = ForgetKeptViews(views, &key) && ok;
            ok = HTTPClntForgetCache(replies.c_str(), CacheTagOf(key).c_str()) == HTTP_OK && ok;
        }
    }
    if (!ok) {
        std::fputs("infohost: ", stderr);
        std::fprintf(stderr, HostText("cannot forget everything in %s and %s"), views.c_str(), replies.c_str());
        std::fputc('\n', stderr);
        return kExitHost;
    }
    return kExitOk;
}
