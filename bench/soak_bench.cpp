// Soak: many download cycles per plug-in against a loopback server, each
// one a whole instance life (Init, Update, GetResult, Done) of a module
// loaded once. Open descriptors and resident memory are sampled after a
// warm-up and along the way; both must stay flat (under AddressSanitizer
// the live heap stands in for the resident size).
//
// First, each plug-in meets the worst replies for memory once each, in a
// process of its own: unclosed nested elements, 8 MiB of them and as many
// as the plug-in keeps. That process's peak resident size must stay
// within kReplyPeakLimitKiB.
//   soak_bench [cycles per plug-in, default 10000]
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer runtime's count of live heap bytes.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "loopback_server.h"
#include "open_descriptors.h"
#include "plugin_run.h"
#include "plugins_under_test.h"
#include "test_host.h"

namespace {

constexpr int kWarmUp = 200;                  // cycles before the first sample
constexpr int kSamples = 4;                   // samples after the warm-up
constexpr long kRssSlackKiB = 2048;           // growth still counted as flat (resident or heap)
constexpr long kReplyPeakLimitKiB = 64 * 1024; // what one reply may cost a host process, at its peak
constexpr std::size_t kNestedBytes = 8u << 20; // the nested reply's body

// The loopback server in a child process, so that its sockets, its thread
// and the request heads it records are not counted as the plug-in's.
class ServerProcess {
  public:
    explicit ServerProcess(const std::string &response) : ServerProcess([&response] { return response; }) {}
    // The response made in the server's process, so that its bytes are
    // never resident in this one.
    explicit ServerProcess(const std::function<std::string()> &makeResponse) {
        int toParent[2], toChild[2];
        if (pipe(toParent) != 0 || pipe(toChild) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(toParent[0]);
            close(toChild[1]);
            {
                loopback::Server server{loopback::Script{loopback::Step::send(makeResponse())}};
                uint16_t port = server.port();
                if (write(toParent[1], &port, sizeof port) != sizeof port)
                    _exit(1);
                char byte;
                while (read(toChild[0], &byte, 1) > 0) {
                } // until the parent closes its end
            }
            _exit(0);
        }
        close(toParent[1]);
        close(toChild[0]);
        stop_ = toChild[1];
        if (pid_ < 0 || read(toParent[0], &port_, sizeof port_) != sizeof port_)
            port_ = 0;
        close(toParent[0]);
    }
    ~ServerProcess() {
        if (stop_ >= 0)
            close(stop_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;
    uint16_t port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int stop_ = -1;
    uint16_t port_ = 0;
};

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Heap bytes in use. Under AddressSanitizer the resident size grows with
// its quarantine of freed blocks, so the flat measure there is the heap
// the allocator counts as live.
long HeapKiB() {
#ifdef __SANITIZE_ADDRESS__
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return static_cast<long>(mallinfo2().uordblks / 1024);
#endif
}

#ifdef __SANITIZE_ADDRESS__
constexpr bool kResidentIsFlat = false;
#else
constexpr bool kResidentIsFlat = true;
#endif

// Runs cycles instance lives; false when a cycle did not show the
// document or descriptors or memory grew.
bool Soak(const faults::PluginUnderTest &plugin, int cycles) {
    ServerProcess server(loopback::response(200, "OK", plugin.document()));
    if (server.port() == 0) {
        std::fprintf(stderr, "%s: no server\n", plugin.setup.name);
        return false;
    }
    testhost::PluginSession session(plugin.setup, server.port());
    if (!session.ok()) {
        std::fprintf(stderr, "%s: %s\n", plugin.setup.name, session.error().c_str());
        return false;
    }
    testhost::EventSem cancel;
    testhost::Fields expected = session.runInstance(cancel.handle()).result;
    if (expected.empty()) {
        std::fprintf(stderr, "%s: the document shows nothing\n", plugin.setup.name);
        return false;
    }
    bool ok = true;
    std::size_t descriptors = 0;
    long firstKiB = 0, firstHeapKiB = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= cycles; ++i) {
        testhost::Host::instance().reset(); // the test host's own record of names handed out
        testhost::InstanceRun run = session.runInstance(cancel.handle());
        if (run.updated != 1 || run.result != expected) {
            std::fprintf(stderr, "%s: cycle %d showed another result\n", plugin.setup.name, i);
            return false;
        }
        bool sample = i == kWarmUp || (i > kWarmUp && (i - kWarmUp) % ((cycles - kWarmUp) / kSamples) == 0);
        if (!sample && i != cycles)
            continue;
        std::size_t open = testhost::OpenDescriptors().size();
        long kib = ResidentKiB();
        long heapKiB = HeapKiB();
        if (i == kWarmUp) {
            descriptors = open;
            firstKiB = kib;
            firstHeapKiB = heapKiB;
        }
        std::printf("%s: cycle %6d  descriptors %zu  resident %ld KiB  heap %ld KiB\n", plugin.setup.name, i, open,
                    kib, heapKiB);
        bool grew = open != descriptors || heapKiB - firstHeapKiB > kRssSlackKiB ||
                    (kResidentIsFlat && kib - firstKiB > kRssSlackKiB);
        if (i > kWarmUp && grew)
            ok = false;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %d cycles in %.1f s (%.2f ms each), %s\n", plugin.setup.name, cycles, seconds,
                1000.0 * seconds / cycles, ok ? "flat" : "GREW");
    return ok;
}

// piece over and over within bytes: "<a>" makes as many elements as the
// bytes allow, each inside the one before, none closed; "<a>x" gives each
// a text node too, the most tree for the bytes.
std::string NestedReply(std::size_t bytes, const std::string &piece) {
    std::string body;
    body.reserve(bytes);
    while (body.size() + piece.size() <= bytes)
        body += piece;
    return loopback::response(200, "OK", body);
}

// One instance life of the plug-in against the reply, in a child process
// that holds nothing else; its peak resident size in KiB, or -1.
long ReplyPeakKiB(const faults::PluginUnderTest &plugin, const std::function<std::string()> &makeReply) {
    int result[2];
    if (pipe(result) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        long peak = -1;
        {
            ServerProcess server(makeReply);
            testhost::PluginSession session(plugin.setup, server.port());
            testhost::EventSem cancel;
            if (server.port() != 0 && session.ok() && session.runInstance(cancel.handle()).updated == 1) {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                peak = usage.ru_maxrss;
            }
        }
        bool written = write(result[1], &peak, sizeof peak) == sizeof peak;
        _exit(written ? 0 : 1);
    }
    close(result[1]);
    long peak = -1;
    if (child < 0 || read(result[0], &peak, sizeof peak) != sizeof peak)
        peak = -1;
    close(result[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return peak;
}

// The nested replies of 8 MiB, and of the most the plug-in keeps (the
// largest that reaches its reader).
bool NestedRepliesFit(const faults::PluginUnderTest &plugin) {
    struct Reply {
        std::size_t bytes;
        const char *piece;
    };
    bool fit = true;
    for (const Reply &reply : {Reply{kNestedBytes, "<a>"}, Reply{plugin.bodyLimit, "<a>"},
                               Reply{plugin.bodyLimit, "<a>x"}}) {
        long peak = ReplyPeakKiB(plugin, [&reply] { return NestedReply(reply.bytes, reply.piece); });
        bool fits = peak > 0 && (!kResidentIsFlat || peak <= kReplyPeakLimitKiB);
        std::printf("%s: %8zu bytes of \"%s\" nested: peak resident %6ld KiB (limit %ld KiB), %s\n",
                    plugin.setup.name, reply.bytes, reply.piece, peak, kReplyPeakLimitKiB, fits ? "within" : "OVER");
        fit = fit && fits;
    }
    return fit;
}

} // namespace

int main(int argc, char **argv) {
    int cycles = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (cycles < kWarmUp + kSamples) {
        std::fprintf(stderr, "soak_bench: at least %d cycles\n", kWarmUp + kSamples);
        return 2;
    }
    setenv("no_proxy", "*", 1); // loopback only
    setenv("METARFEED_TEST_REQUEST_GAP_MS", "0", 1); // many instance lives a second, not one a minute
    bool ok = true;
    for (const faults::PluginUnderTest &plugin : faults::PluginsUnderTest())
        ok = NestedRepliesFit(plugin) && ok;
    for (const faults::PluginUnderTest &plugin : faults::PluginsUnderTest())
        ok = Soak(plugin, cycles) && ok;
    return ok ? 0 : 1;
}
