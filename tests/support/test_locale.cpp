/*
 * Sets a locale for a test, compiling it with localedef when this process has not done so yet.
 * UseLocale makes a private directory on first need, puts it at the front of LOCPATH, compiles the
 * named locale into it and then calls setlocale. The store remembers what was compiled, and an
 * exit handler removes the directory.
 */
#include "test_locale.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

namespace fs = std::filesystem;

const char kLocaleSources[] = "/usr/share/i18n/locales";
const char kSystemLocales[] = "/usr/lib/locale";

struct LocaleStore {
    std::mutex mutex;
    std::string dir;                // private directory of compiled locales
    std::set<std::string> compiled; // names compiled into dir
};

LocaleStore &Store() {
    static LocaleStore store;
    return store;
}

void RemoveStore() {
    std::error_code ignored;
    if (!Store().dir.empty())
        fs::remove_all(Store().dir, ignored);
}

bool Fail(std::string *message, const std::string &reason) {
    if (message != nullptr)
        *message = reason;
    else
        std::fprintf(stderr, "test locale: %s\n", reason.c_str());
    return false;
}

// Creates the private directory and points LOCPATH at it (glibc reads
// LOCPATH at every setlocale, so this works after start-up).
bool PrepareStore(LocaleStore &store, std::string *message) {
    // One directory serves the whole process, so LOCPATH is extended and the exit handler
    // registered only once.
    if (!store.dir.empty())
        return true;
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/test-locales-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return Fail(message, "cannot create a directory for locales: " + std::string(std::strerror(errno)));
    store.dir = pattern;
    // The store was constructed before this registration, so the handler runs before its
    // destructor and can still read dir.
    std::atexit(RemoveStore);
    const char *old = std::getenv("LOCPATH");
    // The private directory is searched first; the old path, or the system directory, follows so
    // that installed locales are still found.
    std::string path = store.dir + ":" + (old != nullptr && *old != '\0' ? old : kSystemLocales);
    setenv("LOCPATH", path.c_str(), 1);
    return true;
}

// "ll_CC.CODESET@modifier" -> the source "ll_CC@modifier" and the charmap
// "CODESET" (empty when the name has none).
void SplitName(const std::string &name, std::string *source, std::string *charmap) {
    // "de_DE.ISO-8859-15@euro" has its dot at 5 and its at sign at 17, so the charmap is the 11
    // characters from 6 and the source "de_DE@euro". A dot after the at sign belongs to the
    // modifier and starts no charmap.
    std::string::size_type dot = name.find('.');
    std::string::size_type at = name.find('@');
    if (dot == std::string::npos || (at != std::string::npos && at < dot)) {
        *source = name;
        charmap->clear();
        return;
    }
    *source = name.substr(0, dot) + (at == std::string::npos ? "" : name.substr(at));
    *charmap = name.substr(dot + 1, at == std::string::npos ? std::string::npos : at - dot - 1);
}

std::string FirstLine(const std::string &file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Runs localedef for name into the store; its output goes to a log file.
bool Compile(LocaleStore &store, const std::string &name, std::string *message) {
    std::string source, charmap;
    SplitName(name, &source, &charmap);
    std::error_code error;
    if (!fs::exists(fs::path(kLocaleSources) / source, error))
        return Fail(message, "no locale source " + std::string(kLocaleSources) + "/" + source +
                                 " (install the Debian package \"locales\")");
    std::string target = store.dir + "/" + name;
    std::string log = store.dir + "/localedef-" + name + ".log";

    std::vector<std::string> args = {"localedef", "-c", "-i", source};
    if (!charmap.empty()) {
        args.push_back("-f");
        args.push_back(charmap);
    }
    args.push_back(target);
    // These pointers lead into the strings of args, which must not change until the spawn call has
    // returned.
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is opened on the log and then copied to 2, so error messages land there too and
    // FirstLine can quote one.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    int spawned = posix_spawnp(&pid, "localedef", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return Fail(message, "cannot run localedef: " + std::string(std::strerror(spawned)));
    int status = 0;
    // A signal can interrupt the wait; without the retry, status would still be 0 and read as a
    // normal exit.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit status 1 means warnings only; with -c the locale is written anyway.
    bool exited = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
    if (!exited || !fs::exists(fs::path(target) / "LC_TIME", error)) {
        // The spawn call can succeed and the child still exit with 127 when the program cannot be
        // executed.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
            return Fail(message, "localedef is not installed");
        return Fail(message, "localedef failed for " + name + ": " + FirstLine(log));
    }
    // Recorded only on success, so a name that failed is tried again at the next call.
    store.compiled.insert(name);
    return true;
}

bool NeedsNoCompiling(const std::string &name) {
    // rfind at position 0 tests for a prefix, so "C.UTF-8" needs no compiling.
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

} // namespace

bool UseLocale(int category, const std::string &name, std::string *message) {
    LocaleStore &store = Store();
    // Held through compiling and setlocale, so two threads cannot compile the same name at once.
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!NeedsNoCompiling(name) && store.compiled.count(name) == 0) {
        if (!PrepareStore(store, message) || !Compile(store, name, message))
            return false;
    }
    if (setlocale(category, name.c_str()) == nullptr)
        return Fail(message, "setlocale cannot set " + name);
    return true;
}

bool UseTimeLocale(const std::string &name, std::string *message) { return UseLocale(LC_TIME, name, message); }
