// The scripted loopback server: one thread runs every connection as a small
// state machine (read the request head, then play the script) over poll(),
// so a pause on one connection never holds up another, and an eventfd wakes
// the thread at once when the server is destroyed.
#include "loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <list>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace loopback {

namespace {

constexpr std::size_t kMaxRequestHead = 64 * 1024; // bytes; longer heads are cut here
constexpr std::size_t kReadChunk = 4096;           // bytes per read()

using Clock = std::chrono::steady_clock;

// Progress of one client through its script. step, sent and pauseEnd keep the place between poll
// rounds, so play can return at any point and resume later.
struct Connection {
    int fd = -1;
    // Points into State::scripts, which does not change once the thread runs, so the pointer stays
    // valid for the life of the connection.
    const Script *script = nullptr;
    std::size_t step = 0;      // index of the step being played
    std::size_t sent = 0;      // bytes of the current Send step already written
    bool headDone = false;     // the request head has been read
    bool peerClosed = false;   // the peer shut down its side
    // Set while pauseEnd holds a running deadline, so that coming back to the step does not start
    // the pause again.
    bool pausing = false;
    bool aborted = false;      // closed with a reset (Step::Reset)
    Clock::time_point pauseEnd;
    std::string head;
};

// The existing flags are read first so that adding O_NONBLOCK keeps them. On the listening socket
// this is what lets accept() end its loop instead of blocking the thread.
void setNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

} // namespace

// State shared by the server thread and the test's thread. Scripts, descriptors and port are set
// before the thread starts and only read afterwards. The open list belongs to the thread until the
// destructor has joined it.
struct Server::State {
    std::vector<Script> scripts;
    int listenFd = -1;
    int stopFd = -1;
    uint16_t port = 0;
    std::thread thread;

    mutable std::mutex mutex; // guards requests and connectionCount
    std::vector<std::string> requests;
    int connectionCount = 0;

    // A list keeps its elements in place, so the pointers run() collects stay valid when accept()
    // appends.
    std::list<Connection> open;

    void run();
    void accept();
    // Returns false when the connection is finished and must be closed.
    bool readInput(Connection &c);
    bool play(Connection &c);
    void recordHead(Connection &c) {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(c.head);
    }
};

Server::Server(Script script) : Server(std::vector<Script>{std::move(script)}) {}

// A throw here means the destructor does not run, so each failing path closes what it opened and
// deletes the state itself.
Server::Server(std::vector<Script> scripts, uint16_t port) : state_(new State) {
    state_->scripts = std::move(scripts);
    // At least one script must exist, as accept() uses scripts.size() - 1 as an index. The empty
    // one reads the request and closes without an answer.
    if (state_->scripts.empty())
        state_->scripts.emplace_back();

    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    // The conditions stop at the first failure. getsockname writes the bound address back into
    // addr, which gives the real port when 0 asked the system to choose one.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        listen(fd, 16) != 0 || getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        delete state_;
        throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
    }
    setNonBlocking(fd);
    state_->listenFd = fd;
    state_->port = ntohs(addr.sin_port);
    state_->stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state_->stopFd < 0) {
        ::close(fd);
        delete state_;
        throw std::runtime_error("loopback server: no eventfd");
    }
    // The thread starts last, when all the fields it reads are set.
    state_->thread = std::thread([s = state_] { s->run(); });
}

Server::~Server() {
    // An eventfd takes exactly an 8-byte integer, and a nonzero one makes it readable, which ends
    // run().
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(state_->stopFd, &one, sizeof one);
    // The thread must be gone before the descriptors are closed and the state is deleted, because
    // it uses both without a lock.
    state_->thread.join();
    for (Connection &c : state_->open)
        ::close(c.fd);
    ::close(state_->listenFd);
    ::close(state_->stopFd);
    delete state_;
}

uint16_t Server::port() const { return state_->port; }

std::string Server::url(const std::string &path) const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + path;
}

std::vector<std::string> Server::requests() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->requests;
}

// Counts accepted connections, including those that never send a complete head, so it can exceed
// the number of requests().
int Server::connections() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->connectionCount;
}

// Each round rebuilds the poll set from the open connections, waits, and then advances those it
// polled. Entries 0 and 1 are the stop and listening descriptors, so connection i is at i + 2.
void Server::State::run() {
    std::vector<pollfd> fds;
    std::vector<Connection *> polled;
    for (;;) {
        fds.clear();
        polled.clear();
        fds.push_back({stopFd, POLLIN, 0});
        fds.push_back({listenFd, POLLIN, 0});
        int timeoutMs = -1;
        auto now = Clock::now();
        for (Connection &c : open) {
            short events = 0;
            if (!c.peerClosed)
                events |= POLLIN; // the head, and afterwards drained so close() sends no reset
            if (c.headDone && c.pausing) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.pauseEnd - now).count();
                if (left < 0)
                    left = 0;
                // The shortest pause sets the timeout. The count is cut to whole milliseconds, so
                // 1 is added: with 0.4 ms left, poll waits 1 ms instead of returning at once over
                // and over.
                if (timeoutMs < 0 || left < timeoutMs)
                    timeoutMs = static_cast<int>(left) + 1;
            } else if (c.headDone) {
                // Asked for only outside a pause, since a writable socket would otherwise wake
                // poll immediately for the whole pause.
                events |= POLLOUT;
            }
            fds.push_back({c.fd, events, 0});
            polled.push_back(&c);
        }
        int rc = poll(fds.data(), fds.size(), timeoutMs);
        // After an interrupted poll, all revents are still the zeros set above, so the round goes
        // on without reading or accepting.
        if (rc < 0 && errno != EINTR)
            return;
        if (fds[0].revents != 0)
            return;
        if (fds[1].revents & POLLIN)
            accept();

        for (std::size_t i = 0; i < polled.size(); ++i) {
            Connection &c = *polled[i];
            short re = fds[i + 2].revents;
            bool alive = true;
            if (re & (POLLIN | POLLHUP | POLLERR))
                alive = readInput(c);
            if (re & (POLLHUP | POLLERR))
                alive = false; // reset or fully closed: nothing more can be sent
            // Called in each round, not just on POLLOUT, because the end of a pause shows up as a
            // timeout and not as an event.
            if (alive && c.headDone)
                alive = play(c);
            if (!alive) {
                // A reset connection skips the orderly shutdown, so the client sees the reset and
                // not a normal end of data.
                if (!c.aborted)
                    shutdown(c.fd, SHUT_WR);
                ::close(c.fd);
                // Only marked here and removed after the loop, because polled still points into
                // the list.
                c.fd = -1;
            }
        }
        open.remove_if([](const Connection &c) { return c.fd < 0; });
    }
}

void Server::State::accept() {
    for (;;) {
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        Connection c;
        c.fd = fd;
        {
            std::lock_guard<std::mutex> lock(mutex);
            std::size_t index = static_cast<std::size_t>(connectionCount);
            // Connections take the scripts in order, and the last one repeats: with two scripts,
            // connections 0, 1, 2 and 3 get scripts 0, 1, 1 and 1.
            c.script = &scripts[std::min(index, scripts.size() - 1)];
            ++connectionCount;
        }
        open.push_back(std::move(c));
    }
}

// Reads until the socket has no more data. Up to the blank line the bytes form the head; later
// ones are discarded.
bool Server::State::readInput(Connection &c) {
    char buffer[kReadChunk];
    for (;;) {
        ssize_t n = read(c.fd, buffer, sizeof buffer);
        if (n > 0) {
            if (c.headDone)
                continue; // drained and dropped
            c.head.append(buffer, static_cast<std::size_t>(n));
            // The whole head is searched again each time, because the four bytes may be split
            // between two reads.
            std::size_t end = c.head.find("\r\n\r\n");
            if (end != std::string::npos || c.head.size() >= kMaxRequestHead) {
                // Adding 4 keeps the blank line in the recorded head and drops what came after it,
                // such as the start of a body.
                c.head.resize(end != std::string::npos ? end + 4 : kMaxRequestHead);
                c.headDone = true;
                recordHead(c);
            }
            continue;
        }
        // A client that has sent its head and then shut down its sending side still gets its
        // answer.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            c.peerClosed = true;
            // Without a complete head there is nothing to answer.
            return c.headDone;
        }
        if (errno == EINTR)
            continue;
        return true;
    }
}

// Runs steps until one has to wait, which returns true, or until the connection is to be closed,
// which returns false. It must not be called before the head is complete.
bool Server::State::play(Connection &c) {
    const Script &script = *c.script;
    while (c.step < script.size()) {
        const Step &step = script[c.step];
        switch (step.kind) {
        case Step::Send:
            while (c.sent < step.bytes.size()) {
                // MSG_NOSIGNAL turns a write to a closed connection into an error. Without it,
                // SIGPIPE would end the test process. A partial write moves sent forward, and the
                // next call continues from there.
                ssize_t n = send(c.fd, step.bytes.data() + c.sent, step.bytes.size() - c.sent, MSG_NOSIGNAL);
                if (n < 0) {
                    if (errno == EAGAIN || errno == EWOULDBLOCK)
                        return true; // wait for POLLOUT
                    if (errno == EINTR)
                        continue;
                    return false; // the peer is gone
                }
                c.sent += static_cast<std::size_t>(n);
            }
            c.sent = 0;
            ++c.step;
            break;
        case Step::Pause:
            if (!c.pausing) {
                c.pausing = true;
                c.pauseEnd = Clock::now() + std::chrono::milliseconds(step.ms);
            }
            // Activity on another connection can bring control here early, so the deadline is
            // checked again.
            if (Clock::now() < c.pauseEnd)
                return true;
            c.pausing = false;
            ++c.step;
            break;
        case Step::Close:
            return false;
        case Step::Reset: {
            linger abort{1, 0}; // close() then sends RST and drops unsent bytes
            setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            c.aborted = true;
            return false;
        }
        }
    }
    // The end of the script closes the connection just as a Close step does.
    return false;
}

// The length counts the body's bytes, so "abc" gives 3. Each header in extraHeaders must end with
// its own "\r\n", because the blank line follows directly.
std::string response(int status, const std::string &reason, const std::string &body,
                     const std::string &extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n" + "Connection: close\r\n" +
           extraHeaders + "\r\n" + body;
}

std::string fixturePath(const std::string &relativePath) {
    return std::string(TEST_FIXTURE_DIR) + "/" + relativePath;
}

// Each byte is followed by its pause, the last one too: count 3 and everyMs 10 give seven steps
// and about 30 ms before the close.
Script drip(const std::string &head, int count, int everyMs) {
    Script script{Step::send(head)};
    for (int i = 0; i < count; ++i) {
        script.push_back(Step::send("x"));
        script.push_back(Step::pause(everyMs));
    }
    return script;
}

std::string fixture(const std::string &relativePath) {
    // Binary mode keeps the bytes as stored, which matters for fixtures in other encodings and for
    // their length.
    std::ifstream in(fixturePath(relativePath), std::ios::binary);
    if (!in) {
        // ADD_FAILURE marks the test as failed but lets it run on, so the caller receives an empty
        // string.
        ADD_FAILURE() << "cannot read fixture " << fixturePath(relativePath);
        return {};
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        ADD_FAILURE() << "cannot read fixture " << fixturePath(relativePath);
        return {};
    }
    return bytes.str();
}

// Binding to port 0 makes the system choose a free port, which is read back and released by the
// close. Nothing listens on it, and a result of 0 means that no port was obtained.
uint16_t unusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

} // namespace loopback
