// Leaks of the system's libraries that the leak checker of the sanitizer
// build is not to report: p11-kit (brought in by libcurl's TLS library)
// keeps a locale it makes in its constructor, which runs when libecshttp
// first loads libcurl, and allocates when a test has set a locale of its
// own by then. The fast unwinder loses the stack past glibc's locale code,
// so the locale code's own frame names it too. libgettextpo's
// po_message_extracted_comments hands out a string it joins anew on every
// call and never frees, with no call to free it (the catalog rules test).
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libp11-kit.so\nleak:__argz_add_sep\nleak:libgettextpo\n";
}
