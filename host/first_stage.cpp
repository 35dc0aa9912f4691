// bin/infohost: the first stage that a bar starts. A bar sends SIGUSR1 by
// name (pkill -USR1 -x infohost) whenever it likes, also while a new
// infohost is being started: the name is the process's from the moment
// of the exec, and until the program's own code runs (the dynamic loader
// maps and relocates its libraries first, a millisecond or more on a busy
// machine) the signal's default action ends it. This program is linked
// statically, so nothing runs before its entry point, and its entry point
// blocks the signals that infohost handles before anything else; then it
// executes the program itself (libexec/infohost beside bin/), which keeps
// the blocked signals through the exec and takes them in turn.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/auxv.h>
#include <unistd.h>

#include "watched_signals.h"

// The signals that infohost watches, as the kernel's mask.
extern "C" {
extern const unsigned long long kFirstStageMask;
const unsigned long long kFirstStageMask = WatchedSignalMask();
void FirstStageEntry();
}

// The entry point (-e FirstStageEntry): rt_sigprocmask(SIG_BLOCK, mask)
// as its first instruction, then the C library's own start with the
// registers as the kernel left them (the stack untouched; the exit
// function's register, x86-64's rdx and arm64's x0, zero as at the exec).
#if defined(__x86_64__)
asm(R"(
    .text
    .globl FirstStageEntry
    .type FirstStageEntry, @function
FirstStageEntry:
    mov $14, %eax
    xor %edi, %edi
    lea kFirstStageMask(%rip), %rsi
    xor %edx, %edx
    mov $8, %r10d
    syscall
    jmp _start
    .size FirstStageEntry, .-FirstStageEntry
)");
#elif defined(__aarch64__)
asm(R"(
    .text
    .globl FirstStageEntry
    .type FirstStageEntry, %function
FirstStageEntry:
    mov x0, #0
    adrp x1, kFirstStageMask
    add x1, x1, :lo12:kFirstStageMask
    mov x2, #0
    mov x3, #8
    mov x8, #135
    svc #0
    mov x0, #0
    b _start
    .size FirstStageEntry, .-FirstStageEntry
)");
#else
// Elsewhere as the first initialiser, still before anything of the C
// library's start that takes time.
namespace {
void BlockFirst(int, char **, char **) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kWatchedSignals)
        sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, nullptr);
}
__attribute__((section(".preinit_array"), used)) void (*const kBlockFirst)(int, char **, char **) = BlockFirst;
} // namespace
extern "C" void FirstStageEntry() {}
#endif

// The folder of this program: from /proc, else (no /proc mounted) from
// the path it was executed by, when that names a folder.
bool OwnFolder(char *folder, std::size_t size, const char **why) {
    ssize_t length = readlink("/proc/self/exe", folder, size);
    if (length <= 0) {
        *why = std::strerror(errno);
        const char *executed = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
        if (executed == nullptr || std::strchr(executed, '/') == nullptr || std::strlen(executed) >= size)
            return false;
        length = static_cast<ssize_t>(std::strlen(executed));
        std::memcpy(folder, executed, static_cast<std::size_t>(length));
    } else if (static_cast<std::size_t>(length) >= size) {
        *why = "the path is too long";
        return false;
    }
    folder[length] = '\0';
    *std::strrchr(folder, '/') = '\0';
    return true;
}

// Every instance has a thread of its own, and each thread's malloc keeps a
// cache of the small blocks it freed: after a download some 8 KiB a
// thread, idle for the hour until the next one. The program runs without
// those caches (its threads allocate little and seldom), unless the user
// tuned them already.
void TuneMalloc() {
    constexpr char kTunable[] = "glibc.malloc.tcache_count";
    const char *given = std::getenv("GLIBC_TUNABLES");
    if (given != nullptr && std::strstr(given, kTunable) != nullptr)
        return;
    char tunables[2048];
    int n = given != nullptr && *given != '\0'
                ? std::snprintf(tunables, sizeof tunables, "%s:%s=0", given, kTunable)
                : std::snprintf(tunables, sizeof tunables, "%s=0", kTunable);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof tunables)
        setenv("GLIBC_TUNABLES", tunables, 1);
}

int main(int argc, char **argv) {
    (void)argc;
    TuneMalloc();
    char folder[4096];
    const char *why = nullptr;
    if (!OwnFolder(folder, sizeof folder, &why)) {
        std::fprintf(stderr, "infohost: cannot find its own program: %s\n", why);
        return 4; // the host cannot prepare
    }
    char program[sizeof folder + 32];
    std::snprintf(program, sizeof program, "%s/../libexec/infohost", folder);
    execv(program, argv); // the environment and the blocked signals go along
    std::fprintf(stderr, "infohost: cannot start %s: %s\n", program, std::strerror(errno));
    return 4;
}
