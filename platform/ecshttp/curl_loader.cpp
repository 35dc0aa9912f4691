// The libcurl calls of the library, each passed on to libcurl as the
// first one that needs it loads it (dlopen of its ABI name), so a request
// that the reply cache answers never maps libcurl and the tree of
// libraries it brings: a one-shot run then starts like a small program.
// These definitions are local to libecshttp (its version script exports
// only HTTPClnt*), so nothing outside binds to them. Before libcurl is
// loaded, or when it cannot be, every call fails the way libcurl reports
// a failure (an error code, or a null handle).
#define CURL_DISABLE_TYPECHECK 1 // the macro forms of setopt and getinfo
#include <curl/curl.h>

#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace {

constexpr const char *kLibcurl = "libcurl.so.4"; // the ABI libcurl has kept since 7.16

struct Api {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_pause) easy_pause = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_getdate) getdate = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    bool loaded = false;
};

template <typename F> bool Bind(void *library, const char *name, F *function) {
    *function = reinterpret_cast<F>(dlsym(library, name));
    return *function != nullptr;
}

// Loaded once; never unloaded (its threads and tables live to the end).
const Api &Curl() {
    static Api api;
    static std::once_flag once;
    std::call_once(once, [] {
        void *library = dlopen(kLibcurl, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        Api a;
        a.loaded = Bind(library, "curl_global_init", &a.global_init) && Bind(library, "curl_easy_init", &a.easy_init) &&
                   Bind(library, "curl_easy_setopt", &a.easy_setopt) &&
                   Bind(library, "curl_easy_getinfo", &a.easy_getinfo) &&
                   Bind(library, "curl_easy_cleanup", &a.easy_cleanup) &&
                   Bind(library, "curl_easy_pause", &a.easy_pause) && Bind(library, "curl_free", &a.free) &&
                   Bind(library, "curl_getdate", &a.getdate) && Bind(library, "curl_multi_init", &a.multi_init) &&
                   Bind(library, "curl_multi_add_handle", &a.multi_add_handle) &&
                   Bind(library, "curl_multi_remove_handle", &a.multi_remove_handle) &&
                   Bind(library, "curl_multi_cleanup", &a.multi_cleanup) &&
                   Bind(library, "curl_multi_info_read", &a.multi_info_read) &&
                   Bind(library, "curl_multi_perform", &a.multi_perform) &&
                   Bind(library, "curl_multi_poll", &a.multi_poll) &&
                   Bind(library, "curl_slist_append", &a.slist_append) &&
                   Bind(library, "curl_slist_free_all", &a.slist_free_all) && Bind(library, "curl_url", &a.url) &&
                   Bind(library, "curl_url_cleanup", &a.url_cleanup) && Bind(library, "curl_url_get", &a.url_get) &&
                   Bind(library, "curl_url_set", &a.url_set);
        if (a.loaded)
            api = a;
    });
    return api;
}

// The one argument after the option, read as the type the option takes.
template <typename Call> CURLcode WithOptionArgument(long option, va_list arguments, Call call) {
    if (option < CURLOPTTYPE_OBJECTPOINT)
        return call(va_arg(arguments, long));
    if (option < CURLOPTTYPE_FUNCTIONPOINT)
        return call(va_arg(arguments, void *));
    if (option < CURLOPTTYPE_OFF_T)
        return call(va_arg(arguments, void (*)()));
    if (option < CURLOPTTYPE_BLOB)
        return call(va_arg(arguments, curl_off_t));
    return call(va_arg(arguments, void *));
}

} // namespace

// libcurl declares these calls with an enum before "...": CURLoption and
// CURLINFO are int-sized, so va_start on them is sound (libcurl does the
// same), whatever clang's -Wvarargs fears of an enum's promotion.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags) { return Curl().loaded ? Curl().global_init(flags) : CURLE_FAILED_INIT; }

CURL *curl_easy_init(void) { return Curl().loaded ? Curl().easy_init() : nullptr; }

CURLcode curl_easy_setopt(CURL *curl, CURLoption option, ...) {
    if (!Curl().loaded)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, option);
    CURLcode rc = WithOptionArgument(option, arguments,
                                     [&](auto value) { return Curl().easy_setopt(curl, option, value); });
    va_end(arguments);
    return rc;
}

CURLcode curl_easy_getinfo(CURL *curl, CURLINFO info, ...) {
    if (!Curl().loaded)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, info);
    void *where = va_arg(arguments, void *); // every query stores through a pointer
    va_end(arguments);
    return Curl().easy_getinfo(curl, info, where);
}

void curl_easy_cleanup(CURL *curl) {
    if (Curl().loaded)
        Curl().easy_cleanup(curl);
}

CURLcode curl_easy_pause(CURL *handle, int bitmask) {
    return Curl().loaded ? Curl().easy_pause(handle, bitmask) : CURLE_FAILED_INIT;
}

void curl_free(void *p) {
    if (Curl().loaded)
        Curl().free(p);
}

time_t curl_getdate(const char *p, const time_t *unused) { return Curl().loaded ? Curl().getdate(p, unused) : -1; }

CURLM *curl_multi_init(void) { return Curl().loaded ? Curl().multi_init() : nullptr; }

CURLMcode curl_multi_add_handle(CURLM *multi, CURL *easy) {
    return Curl().loaded ? Curl().multi_add_handle(multi, easy) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM *multi, CURL *easy) {
    return Curl().loaded ? Curl().multi_remove_handle(multi, easy) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_cleanup(CURLM *multi) {
    return Curl().loaded ? Curl().multi_cleanup(multi) : CURLM_INTERNAL_ERROR;
}

CURLMsg *curl_multi_info_read(CURLM *multi, int *queued) {
    return Curl().loaded ? Curl().multi_info_read(multi, queued) : nullptr;
}

CURLMcode curl_multi_perform(CURLM *multi, int *running) {
    return Curl().loaded ? Curl().multi_perform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM *multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int *ready) {
    return Curl().loaded ? Curl().multi_poll(multi, extra, count, timeoutMs, ready) : CURLM_INTERNAL_ERROR;
}

struct curl_slist *curl_slist_append(struct curl_slist *list, const char *data) {
    return Curl().loaded ? Curl().slist_append(list, data) : nullptr;
}

void curl_slist_free_all(struct curl_slist *list) {
    if (Curl().loaded)
        Curl().slist_free_all(list);
}

CURLU *curl_url(void) { return Curl().loaded ? Curl().url() : nullptr; }

void curl_url_cleanup(CURLU *handle) {
    if (Curl().loaded)
        Curl().url_cleanup(handle);
}

CURLUcode curl_url_get(CURLU *handle, CURLUPart what, char **part, unsigned int flags) {
    return Curl().loaded && handle != nullptr ? Curl().url_get(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU *handle, CURLUPart what, const char *part, unsigned int flags) {
    return Curl().loaded && handle != nullptr ? Curl().url_set(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

} // extern "C"
