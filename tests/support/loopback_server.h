// A scripted HTTP server on 127.0.0.1 for the network tests: it accepts
// connections on an ephemeral port, reads each request head, then plays a
// script of raw bytes, pauses and closes. Everything it does is bounded in
// time; the destructor stops it promptly, even in the middle of a pause.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace loopback {

struct Step {
    enum Kind { Send, Pause, Close, Reset } kind;
    std::string bytes; // Send: written as they stand
    int ms = 0;        // Pause: milliseconds (interrupted by shutdown)

    static Step send(std::string bytes) { return {Send, std::move(bytes), 0}; }
    static Step pause(int ms) { return {Pause, {}, ms}; }
    static Step close() { return {Close, {}, 0}; }
    // Aborts the connection: the peer gets a reset, not an orderly close.
    static Step reset() { return {Reset, {}, 0}; }
};

using Script = std::vector<Step>;

class Server {
  public:
    // Every connection plays this script; after its last step the
    // connection is closed.
    explicit Server(Script script);
    // Connection n plays scripts[n] (the last one again for later ones).
    // port 0: an ephemeral one; else that port (a server that comes up
    // where a client found none before).
    explicit Server(std::vector<Script> scripts, uint16_t port = 0);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    uint16_t port() const;
    // "http://127.0.0.1:<port>" followed by path (which starts with '/').
    std::string url(const std::string &path) const;
    // Request heads received so far (request line and headers, CR LF kept,
    // up to and including the blank line), in order of arrival.
    std::vector<std::string> requests() const;
    int connections() const;

  private:
    struct State;
    State *state_;
};

// A complete response: status line "HTTP/1.1 <status> <reason>",
// Content-Length, Connection: close, any extra header lines (each ending in
// CR LF), a blank line and the body.
std::string response(int status, const std::string &reason, const std::string &body,
                     const std::string &extraHeaders = {});

// head, then one byte "x" every everyMs ms, count times: a server that is
// never silent long enough to stall and never done.
Script drip(const std::string &head, int count, int everyMs);

// The bytes of tests/fixtures/<relativePath>; fails the calling test (and
// returns "") when the file cannot be read.
std::string fixture(const std::string &relativePath);
// The absolute path of tests/fixtures/<relativePath>.
std::string fixturePath(const std::string &relativePath);

// A port on 127.0.0.1 that nothing listens on (bound, then released).
uint16_t unusedPort();

} // namespace loopback
