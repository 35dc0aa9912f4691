// The download path against the curl command on the same loopback URL in
// the same run, and how soon a cancel ends a cycle on a quiet connection
// and on one that trickles a byte every 5 ms.
//
// Each round times, one after the other: the client the way the cycle
// drives it (2048-byte reads, the bytes kept nowhere), `curl -o /dev/null`,
// the whole download cycle into a temporary file, and `curl -o` into a file
// in the same directory. curl's own time_total is used, so neither side
// pays for starting a process. Times are medians over the rounds, ratios
// the median of each round's ratio of the two sides; the ratios are what
// counts, since other work on the machine moves both sides.
//
// Cancel latency is measured on a connection whose server accepts and
// never answers, on one that stops in the middle of the body, and during a
// name look-up that never ends (the binary stands in for the name server).
//
// download_bench [rounds] [megabytes] [cancel samples]
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "download_cycle.h"
#include "ecshttp.h"
#include "loopback_server.h"
#include "os2api.h"
#include "silent_resolver.h"
#include "text.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kReadSize = 2048; // what the cycle reads per round of its loop

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    std::size_t at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The client as the cycle drives it; seconds, or -1 when the body did not
// arrive whole.
double LibraryPath(const std::string &url, std::size_t expected) {
    char buffer[kReadSize];
    std::size_t got = 0;
    auto start = Clock::now();
    uint32_t connection = 0;
    if (HTTPClntOpen(url.c_str(), &connection, 33, FIELD_LIST_NONE) != HTTP_OK)
        return -1;
    uint32_t code;
    for (;;) {
        code = HTTPClntWait(connection, 1);
        if (code == HTTP_NOTHING_YET)
            continue;
        if (code != HTTP_OK)
            break;
        uint32_t count = 0;
        code = HTTPClntRead(connection, buffer, kReadSize, &count);
        if (code != HTTP_OK)
            break;
        got += count;
    }
    double took = Seconds(Clock::now() - start); // the transfer's end, as curl's time_total
    HTTPClntClose(connection);
    return code == HTTP_COMPLETE && got == expected ? took : -1;
}

// curl's time_total for one download into target; -1 on any failure.
double Curl(const std::string &url, const std::string &target) {
    std::string command = "curl -s -o '" + target + "' -w '%{time_total}' '" + url + "'";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    double seconds = -1;
    if (std::fscanf(pipe, "%lf", &seconds) != 1)
        seconds = -1;
    return pclose(pipe) == 0 ? seconds : -1;
}

// --- the whole cycle into a file ---

std::string gTempPath;         // the name the host hands out
std::size_t gFileSizeAtRead = 0; // what the reader found

uint32_t TempName(char *out, uint32_t size) {
    TextCopy(out, size, gTempPath.c_str());
    return 1;
}

struct CycleTarget {
    std::string url;
};

uint32_t PrepareUrl(void *instance, char *url, uint32_t size) {
    TextCopy(url, size, static_cast<CycleTarget *>(instance)->url.c_str());
    return 1;
}

void NoteFileSize(void *, char *name) {
    struct stat st {};
    gFileSizeAtRead = stat(name, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

double CycleIntoFile(const std::string &url, std::size_t expected) {
    static HostServices host{};
    host.tempFileName = TempName;
    CycleTarget target{url};
    uint32_t results = FIELD_LIST_NONE;
    if (HTTPClntReqFldCreate(&results) != 0)
        return -1;
    DownloadCycle cycle{};
    cycle.store = BodyStore::TemporaryFile;
    cycle.host = &host;
    cycle.instance = &target;
    cycle.headers = FIELD_LIST_NONE;
    cycle.prepare = PrepareUrl;
    cycle.read = NoteFileSize;
    cycle.resultList = results;
    cycle.fileLimit = static_cast<uint32_t>(expected + 1); // the bench body is larger than the default limit
    gFileSizeAtRead = 0;
    auto start = Clock::now();
    uint32_t rc = RunDownloadCycle(cycle, 0);
    double took = Seconds(Clock::now() - start);
    char error[64] = "";
    bool failed = HTTPClntReqFldGet(results, "ERROR", error, sizeof error) == 0;
    HTTPClntReqFldDestroy(results);
    return rc == 1 && !failed && gFileSizeAtRead == expected ? took : -1;
}

double CurlIntoFile(const std::string &url, std::size_t expected) {
    double seconds = Curl(url, gTempPath);
    struct stat st {};
    bool whole = stat(gTempPath.c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) == expected;
    unlink(gTempPath.c_str());
    return whole ? seconds : -1;
}

// --- cancel latency ---

struct CancelSample {
    double latency = -1;    // from the post to the cycle's return, seconds
    bool cancelled = false; // the cycle ended with the cancel's text
    double cpuShare = 0;    // CPU time of the cycle's thread over its wall time
};

CancelSample CancelOnce(const std::string &url, std::mt19937 &random) {
    HEV sem = 0;
    if (DosCreateEventSem(nullptr, &sem, 0, 0) != 0)
        return {};
    CycleTarget target{url};
    uint32_t results = FIELD_LIST_NONE;
    HTTPClntReqFldCreate(&results);
    DownloadCycle cycle{};
    cycle.store = BodyStore::Memory;
    cycle.instance = &target;
    cycle.headers = FIELD_LIST_NONE;
    cycle.prepare = PrepareUrl;
    cycle.resultList = results;

    Clock::time_point ended;
    double cpu = 0, wall = 0;
    std::thread runner([&] {
        timespec cpu0{}, cpu1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
        auto start = Clock::now();
        [[maybe_unused]] uint32_t rc = RunDownloadCycle(cycle, sem);
        ended = Clock::now();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
        cpu = static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e9;
        wall = Seconds(ended - start);
    });
    // Somewhere inside an idle wait, not in step with the wait unit.
    std::uniform_int_distribution<int> delay(60, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    auto posted = Clock::now();
    DosPostEventSem(sem);
    runner.join();
    char error[64] = "";
    HTTPClntReqFldGet(results, "ERROR", error, sizeof error);
    HTTPClntReqFldDestroy(results);
    DosCloseEventSem(sem);
    CancelSample sample;
    sample.latency = Seconds(ended - posted);
    sample.cancelled = std::strcmp(error, "Internal data error") == 0;
    sample.cpuShare = wall > 0 ? cpu / wall : 0;
    return sample;
}

} // namespace

int main(int argc, char **argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    long megabytes = argc > 2 ? std::atol(argv[2]) : 50;
    int cancelSamples = argc > 3 ? std::atoi(argv[3]) : 40;
    if (rounds < 1 || megabytes < 1 || cancelSamples < 1) {
        std::fprintf(stderr, "usage: download_bench [rounds] [megabytes] [cancel samples]\n");
        return 2;
    }
    // Loopback only: no proxy from the environment may step in.
    for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    setenv("no_proxy", "*", 1);

    const std::size_t size = static_cast<std::size_t>(megabytes) * 1000 * 1000;
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>('a' + i % 26);
    // The whole body from memory; a peer that accepts and never answers; one
    // that sends a head and a little body, then nothing. The quiet ones hold
    // each connection far longer than a cancel sample lasts.
    constexpr int kQuietMs = 60000;
    loopback::Server server(loopback::Script{
        loopback::Step::send(loopback::response(200, "OK", body, "Content-Type: application/octet-stream\r\n"))});
    body = std::string();
    loopback::Server silent(loopback::Script{loopback::Step::pause(kQuietMs)});
    loopback::Server idle(loopback::Script{
        loopback::Step::send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part"),
        loopback::Step::pause(kQuietMs)});
    // Never idle for a whole wait: a byte every 5 ms for 5 s, far fewer
    // bytes than the memory buffer holds.
    constexpr int kTrickleEveryMs = 5, kTrickleBytes = 1000;
    loopback::Server trickling(loopback::drip("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", kTrickleBytes,
                                              kTrickleEveryMs));
    char dir[] = "/tmp/download_bench.XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        std::fprintf(stderr, "download_bench: no temporary directory\n");
        return 1;
    }
    gTempPath = std::string(dir) + "/body.tmp";
    const std::string url = server.url("/body");

    std::vector<double> library, curlNull, cycle, curlFile;
    long residentBefore = 0;
    bool ok = true;
    for (int round = 0; ok && round <= rounds; ++round) {
        if (round == 1)
            residentBefore = PeakResidentKiB(); // round 0 warms up and is not counted
        std::vector<double> *into[4] = {&library, &curlNull, &cycle, &curlFile};
        const std::function<double()> measure[4] = {
            [&] { return LibraryPath(url, size); }, [&] { return Curl(url, "/dev/null"); },
            [&] { return CycleIntoFile(url, size); }, [&] { return CurlIntoFile(url, size); }};
        double times[4];
        // Each pair runs side by side, in turns first, so a burst of other
        // work on the machine or the order itself favours neither side.
        const std::array<int, 2> order = round % 2 == 0 ? std::array{0, 1} : std::array{1, 0};
        for (int pair = 0; pair < 2; ++pair)
            for (int side : order)
                times[2 * pair + side] = measure[2 * pair + side]();
        const char *names[4] = {"library path", "curl -o /dev/null", "cycle into a file", "curl -o file"};
        for (int i = 0; ok && i < 4; ++i) {
            ok = times[i] >= 0;
            if (!ok)
                std::fprintf(stderr, "download_bench: %s failed\n", names[i]);
            else if (round > 0)
                into[i]->push_back(times[i]);
        }
    }
    long residentGrowth = PeakResidentKiB() - residentBefore;
    rmdir(dir);
    if (!ok)
        return 1;

    std::printf("download of %ld MB on loopback, medians of %d rounds\n", megabytes, rounds);
    double lib = Median(library), cn = Median(curlNull), cy = Median(cycle), cf = Median(curlFile);
    std::vector<double> libraryRatios, cycleRatios; // of the two sides in each round
    for (std::size_t i = 0; i < library.size(); ++i) {
        libraryRatios.push_back(library[i] / curlNull[i]);
        cycleRatios.push_back(cycle[i] / curlFile[i]);
    }
    double libraryRatio = Median(libraryRatios), cycleRatio = Median(cycleRatios);
    std::printf("  library path, 2048-byte reads, no file  %8.4f s\n", lib);
    std::printf("  curl -o /dev/null (time_total)          %8.4f s\n", cn);
    std::printf("  whole cycle into a file                 %8.4f s\n", cy);
    std::printf("  curl -o file (time_total)               %8.4f s\n", cf);
    std::printf("  library time / curl time                %8.3f   (target <= 1.11; median of the rounds' ratios)\n",
                libraryRatio);
    std::printf("  library throughput / curl throughput    %8.3f   (target >= 0.90)\n", 1 / libraryRatio);
    std::printf("  cycle time / curl -o file time          %8.3f   (target <= 1.25; median of the rounds' ratios)\n",
                cycleRatio);
    std::printf("  peak resident growth over the rounds    %8ld KiB\n", residentGrowth);

    HTTPClntSetTimeouts(2000, 60000);
    std::mt19937 random(13);
    bool allCancelled = true;
    // The last: a look-up that the name server never answers (the stub of
    // silent_resolver.h), so the cancel comes while libcurl's resolver
    // thread is still waiting.
    std::vector<std::pair<const char *, std::string>> quiet = {
        {"silent", silent.url("/")}, {"idle", idle.url("/")}, {"trickling", trickling.url("/")}};
    const char *why = "";
    if (silentresolver::Usable(&why))
        quiet.emplace_back("look-up", std::string("http://") + silentresolver::kSilentName + "/");
    else
        std::printf("cancel during an unanswered look-up: not measured (%s)\n", why);
    for (const auto &[name, url] : quiet) {
        std::vector<double> latencies, shares;
        int missed = 0;
        for (int i = 0; i < cancelSamples; ++i) {
            CancelSample s = CancelOnce(url, random);
            silentresolver::ReleaseLookUps(); // the resolver thread left behind ends now
            if (s.latency < 0) {
                std::fprintf(stderr, "download_bench: a cancel sample failed\n");
                return 1;
            }
            missed += s.cancelled ? 0 : 1;
            latencies.push_back(s.latency);
            shares.push_back(s.cpuShare);
        }
        std::printf("cancel on %-9s connection, %d samples: p50 %6.1f ms  p95 %6.1f ms  max %6.1f ms"
                    "  (target p95 <= 30 ms); cycle thread CPU %4.2f%% of its time\n",
                    name, cancelSamples, 1000 * Median(latencies), 1000 * Percentile(latencies, 0.95),
                    1000 * Percentile(latencies, 1.0), 100 * Median(shares));
        if (missed > 0) {
            std::fprintf(stderr, "download_bench: %d of %d cycles on the %s connection did not end by their cancel\n",
                         missed, cancelSamples, name);
            allCancelled = false;
        }
    }
    return allCancelled ? 0 : 1;
}
