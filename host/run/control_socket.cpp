/*
 * Serves toggle requests on a Unix socket and holds the client side that sends them. start() binds
 * the socket and then launches run(), which accepts one connection at a time and hands it to
 * serve(). stop() wakes that thread through an eventfd, joins it and only then closes the
 * descriptors. SendToggle uses the same address, line and send helpers, so both ends keep the same
 * limits.
 */
#include "control_socket.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kRequestMs = 1000; // a client that sends nothing in time is dropped
constexpr char kToggle[] = "toggle ";

bool Address(const std::string &path, sockaddr_un *address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // A path that just fills sun_path is refused too, since the copy below includes the
    // terminating zero.
    if (path.size() >= sizeof address->sun_path)
        return false; // the folder's path leaves no room for the name
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Reads up to a line feed within the time-out; false for anything else.
bool ReadLine(int fd, std::string *line) {
    char buffer[kControlLineSize];
    std::size_t length = 0;
    while (length < sizeof buffer) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, kRequestMs) <= 0)
            return false;
        ssize_t n = recv(fd, buffer + length, sizeof buffer - length, 0);
        if (n <= 0)
            return false;
        length += static_cast<std::size_t>(n);
        // The feed may arrive in any piece, so all bytes so far are searched; whatever follows it
        // is dropped.
        if (const void *end = std::memchr(buffer, '\n', length)) {
            line->assign(buffer, static_cast<std::size_t>(static_cast<const char *>(end) - buffer));
            return true;
        }
    }
    return false;
}

void SendAll(int fd, const std::string &text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL turns a peer that has gone into an error return instead of a SIGPIPE. A
        // send may take only part of the text, hence the loop.
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

bool ControlSocket::start(const std::string &folder, ViewBoard &board, std::string *error) {
    path_ = folder + "/" + kControlSocketName;
    board_ = &board;
    sockaddr_un address;
    if (!Address(path_, &address)) {
        *error = "the private folder's path is too long for a socket: " + path_;
        return false;
    }
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // bind fails when the name already exists, even if nobody listens there.
    unlink(path_.c_str()); // a socket left by an earlier life of the same folder
    if (listenFd_ < 0 || stopFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listenFd_, 8) != 0) {
        *error = "cannot listen at " + path_ + ": " + std::strerror(errno);
        // Called after the message is built, because close and unlink may change errno.
        stop();
        return false;
    }
    // Started last, so the thread finds board_ and both descriptors set.
    thread_ = std::thread([this] { run(); });
    return true;
}

void ControlSocket::stop() {
    if (thread_.joinable()) {
        // Nothing reads the counter back, so the wake-up holds even when it is written before the
        // thread reaches poll.
        uint64_t one = 1;
        (void)!write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(path_.c_str());
    }
    if (stopFd_ >= 0)
        close(stopFd_);
    // With both at -1 a second stop() does nothing, as when the destructor follows an explicit
    // call.
    listenFd_ = -1;
    stopFd_ = -1;
}

void ControlSocket::run() {
    for (;;) {
        pollfd ready[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the listener, so a stop goes ahead of clients still waiting to be
        // accepted.
        if (ready[1].revents != 0)
            return;
        if ((ready[0].revents & POLLIN) == 0)
            continue;
        int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        serve(connection);
        close(connection);
    }
}

void ControlSocket::serve(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid())
        return; // only this user may switch its views
    std::string line;
    // rfind from position 0 can match only at the start, so this is a prefix test.
    if (!ReadLine(connection, &line) || line.rfind(kToggle, 0) != 0)
        return;
    // The size counts the terminating zero, so 7 characters are cut: "toggle cpu" leaves "cpu".
    bool toggled = board_->toggle(line.substr(sizeof kToggle - 1));
    SendAll(connection, toggled ? "toggled\n" : "unknown\n");
}

bool SendToggle(const std::string &path, const std::string &name) {
    sockaddr_un address;
    // The longest name accepted is 503 bytes, which makes a request of 511 and fits the server's
    // buffer. A line feed in the name would end the request early.
    if (!Address(path, &address) || name.size() + sizeof kToggle + 1 > kControlLineSize ||
        name.find('\n') != std::string::npos)
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool toggled = false;
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        SendAll(fd, kToggle + name + "\n");
        std::string reply;
        toggled = ReadLine(fd, &reply) && reply == "toggled";
    }
    close(fd);
    return toggled;
}
