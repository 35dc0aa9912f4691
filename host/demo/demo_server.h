// A local HTTP server for the demo: serves the sample documents under a
// directory on 127.0.0.1, by URL path, to plain requests and as an HTTP
// forward proxy ("GET http://rp5.ru/xml.php?id=7285 HTTP/1.1"), so the
// modules keep their own addresses while the host's HTTP client uses it as
// its proxy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class DemoServer {
  public:
    DemoServer();
    ~DemoServer(); // stops the server
    DemoServer(const DemoServer &) = delete;
    DemoServer &operator=(const DemoServer &) = delete;

    // Listens on an ephemeral port of 127.0.0.1 and serves the regular
    // files under root (the query part of a request is ignored; paths
    // leaving root, also through symbolic links, are not served). False,
    // with a one-line reason in *error, when it cannot start.
    bool start(const std::string &root, std::string *error);
    // Stops at once: later requests are refused; returns when the server's
    // threads are gone.
    void stop();

    uint16_t port() const; // 0 before start
    // "http://127.0.0.1:PORT", for the HTTP client's proxy.
    std::string proxyUrl() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

