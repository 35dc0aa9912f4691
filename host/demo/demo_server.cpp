#include "demo_server.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

#include <httplib.h>

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxDocumentBytes = 16u << 20; // sample documents are small
constexpr int kStartWaitMs = 2000;

// A silent client holds a worker at most this long, so stop stays prompt.
constexpr time_t kIdleSeconds = 1;

// The path of a request target: origin form as it stands, absolute form
// ("http://host:port/path") without its scheme and authority.
std::string TargetPath(const std::string &target) {
    const std::string scheme = "http://";
    if (target.size() < scheme.size())
        return target;
    // The scheme is matched without regard to case; a target that differs is taken as a plain
    // path.
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(target[i])) != scheme[i])
            return target;
    }
    // A host with no path after it gives "/", for which DocumentFor finds no file.
    std::size_t slash = target.find('/', scheme.size());
    return slash == std::string::npos ? "/" : target.substr(slash);
}

// The file under root that path names, or empty: only a regular file that
// lies inside root after every link is resolved.
fs::path DocumentFor(const fs::path &root, const std::string &path) {
    if (path.empty() || path[0] != '/')
        return {};
    fs::path relative;
    std::size_t begin = 1;
    // The <= lets a path that ends in '/' yield an empty last segment, which is skipped below.
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        std::string segment = path.substr(begin, end - begin);
        // A ".." is refused outright, even where the path would stay inside root.
        if (segment == ".." || segment.find('\0') != std::string::npos)
            return {};
        // Empty and "." segments add nothing: "//a/./b" becomes a/b.
        if (!segment.empty() && segment != ".")
            relative /= segment;
        begin = end + 1;
    }
    if (relative.empty())
        return {};
    std::error_code error;
    // Resolves links and fails for a file that does not exist, so the check below sees the real
    // location.
    fs::path real = fs::canonical(root / relative, error);
    if (error)
        return {};
    // Compares whole path components, so with root /srv/demo a file in /srv/demo2 does not pass,
    // as it would in a comparison of text. root must itself be canonical, which start ensures.
    auto [rootEnd, realIt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (rootEnd != root.end() || realIt == real.end())
        return {}; // outside root, or root itself
    // The limit is 16777216 bytes, and a file of just that size still passes.
    if (!fs::is_regular_file(real, error) || fs::file_size(real, error) > kMaxDocumentBytes || error)
        return {};
    return real;
}

bool ReadDocument(const fs::path &file, std::string *content) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// rfind with position 0 tests only the start of the text. The second form is the same XML
// declaration after a UTF-8 byte order mark.
const char *ContentType(const std::string &content) {
    return content.rfind("<?xml", 0) == 0 || content.rfind("\xEF\xBB\xBF<?xml", 0) == 0 ? "text/xml"
                                                                                      : "text/plain";
}

} // namespace

// Held on the heap through a unique_ptr, so its address stays the same when ownership moves from
// start's local variable to state_. The thread must be joined before this is destroyed, since
// destroying a joinable std::thread ends the program.
struct DemoServer::State {
    httplib::Server server;
    std::thread thread;
    // Atomic because the listening thread sets it while start and stop poll it.
    std::atomic<bool> finished{false}; // listen_after_bind has returned
    fs::path root;
    uint16_t port = 0;
};

DemoServer::DemoServer() = default;

DemoServer::~DemoServer() { stop(); }

bool DemoServer::start(const std::string &root, std::string *error) {
    // A second start replaces the running server, even if the new one then fails to start.
    stop();
    std::error_code fsError;
    fs::path realRoot = fs::canonical(root, fsError);
    if (fsError || !fs::is_directory(realRoot, fsError)) {
        *error = "no directory of documents at " + root;
        return false;
    }
    try {
        auto state = std::make_unique<State>();
        state->root = realRoot;
        httplib::Server &server = state->server;
        server.new_task_queue = [] { return new httplib::ThreadPool(4); };
        // One request per connection, so that a client that keeps its connection open does not
        // hold one of the four workers.
        server.set_keep_alive_max_count(1);
        server.set_keep_alive_timeout(kIdleSeconds);
        server.set_read_timeout(kIdleSeconds, 0);
        server.set_write_timeout(kIdleSeconds, 0);
        const fs::path *documents = &state->root;
        server.Get(".*", [documents](const httplib::Request &request, httplib::Response &response) {
            std::string content;
            fs::path file = DocumentFor(*documents, TargetPath(request.path));
            // A refused path, a missing file and a failed read all get the same 404.
            if (file.empty() || !ReadDocument(file, &content)) {
                response.status = 404;
                response.set_content("not found\n", "text/plain");
                return;
            }
            const char *type = ContentType(content);
            response.set_content(std::move(content), type);
        });
        server.set_exception_handler([](const httplib::Request &, httplib::Response &response, std::exception_ptr) {
            response.status = 500;
            response.set_content("server error\n", "text/plain");
        });
        // Binding comes before the thread starts, so a failure can be returned directly and the
        // port is known when start returns.
        int port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0 || port > 65535) {
            *error = "cannot listen on 127.0.0.1";
            return false;
        }
        state->port = static_cast<uint16_t>(port);
        State *running = state.get();
        state->thread = std::thread([running] {
            running->server.listen_after_bind();
            running->finished = true;
        });
        // Polls up to 2000 times, 1 ms apart; finished ends the wait early when listening has
        // failed.
        for (int waited = 0; !server.is_running() && !state->finished && waited < kStartWaitMs; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!server.is_running()) {
            // The State goes to state_ first because stop works on that member, and the thread has
            // to be joined on this path too.
            state_ = std::move(state);
            stop();
            *error = "the demo server did not start";
            return false;
        }
        state_ = std::move(state);
        return true;
    } catch (const std::exception &e) {
        *error = std::string("cannot start the demo server: ") + e.what();
        return false;
    }
}

void DemoServer::stop() {
    if (!state_)
        return;
    // The server's stop() reaches only a server that already listens, and
    // must be called once: wait for the listening to begin, stop it, then
    // wait until the listening thread has returned.
    bool stopped = false;
    // If listening failed, finished is set without the server ever running, and the loop ends
    // without a call to its stop.
    while (!state_->finished) {
        if (!stopped && state_->server.is_running()) {
            state_->server.stop();
            stopped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    try {
        state_->thread.join();
    } catch (...) {
        // joining our own finished thread does not fail; nothing to report
    }
    // Only now is nothing left using the State; from here on port() gives 0 again.
    state_.reset();
}

uint16_t DemoServer::port() const { return state_ ? state_->port : 0; }

std::string DemoServer::proxyUrl() const { return "http://127.0.0.1:" + std::to_string(port()); }
