/*
 * Listens on a loopback port the kernel picks and answers requests by path until destroyed. The
 * constructor starts the accept loop, which gives each connection a thread running serve. The stop
 * pipe carries no data: closing its write end is the signal that the accept loop and the holding
 * workers poll for. The mutex guards the list of open sockets.
 */
#include "bench_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace bench {

namespace {

// Reads up to the end of the request head; false when the peer left first.
bool ReadHead(int fd, std::string *path) {
    std::string head;
    char chunk[4096];
    // Searching the whole head again finds the blank line even when it is split between two reads.
    while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0 || head.size() > 65536)
            return false;
        head.append(chunk, static_cast<std::size_t>(n));
    }
    // Takes what lies between the first two spaces: GET /body HTTP/1.1 gives /body.
    std::size_t start = head.find(' ') + 1;
    *path = head.substr(start, head.find(' ', start) - start);
    return true;
}

bool SendAll(int fd, const char *data, std::size_t n) {
    while (n > 0) {
        // One send may take only part of the data; MSG_NOSIGNAL makes a vanished peer an error
        // return instead of a SIGPIPE.
        ssize_t sent = send(fd, data, n, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace

BenchServer::BenchServer(std::string body) : body_(std::move(body)) {
    head_ = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
            std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n";
    if (pipe(stopPipe_) != 0)
        return;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        if (fd >= 0)
            close(fd);
        return;
    }
    // Set only once the socket listens, and before the thread that polls it starts; after a
    // failure it stays -1.
    listener_ = fd;
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

BenchServer::~BenchServer() {
    if (stopPipe_[1] >= 0)
        close(stopPipe_[1]); // wakes every thread that waits on the pipe
    if (acceptor_.joinable())
        acceptor_.join();
    {
        // The acceptor has ended, so no connection can be added now. The lock must be released
        // before the joins, because each worker needs it to leave serve.
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : open_)
            shutdown(fd, SHUT_RDWR); // ends a send in progress
    }
    for (std::thread &worker : workers_)
        worker.join();
    if (listener_ >= 0)
        close(listener_);
    if (stopPipe_[0] >= 0)
        close(stopPipe_[0]);
}

std::string BenchServer::url(const char *path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void BenchServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // A closed write end shows as POLLHUP, hence the test for any event rather than POLLIN.
        if (poll(fds, 2, -1) < 0 || fds[1].revents != 0)
            return;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(mutex_);
        open_.push_back(fd);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void BenchServer::serve(int fd) {
    std::string path;
    if (ReadHead(fd, &path)) {
        if (path == "/body") {
            SendAll(fd, head_.data(), head_.size()) && SendAll(fd, body_.data(), body_.size());
        } else if (path == "/idle") {
            std::string part = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part";
            SendAll(fd, part.data(), part.size());
        }
        if (path != "/body") { // hold the connection open and quiet until the server stops
            pollfd stop{stopPipe_[0], POLLIN, 0};
            poll(&stop, 1, -1);
        }
    }
    shutdown(fd, SHUT_WR);
    // Removal and close share one lock, so the destructor cannot shut down a descriptor number
    // already closed and reused.
    std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(std::find(open_.begin(), open_.end(), fd));
    close(fd);
}

} // namespace bench
