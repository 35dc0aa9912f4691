// infohost --demo's server, in the library infohost_demo.so beside the
// platform libraries: loaded when the demo starts, so that no other run
// pays for the HTTP server it is built on.
#pragma once

#include <cstdint>
#include <string>

// The library's two entry points (C linkage, looked up by name).
#define DEMO_START_SYMBOL "InfohostDemoStart"
#define DEMO_STOP_SYMBOL "InfohostDemoStop"

class DemoLibrary {
  public:
    DemoLibrary() = default;
    ~DemoLibrary(); // stops the server, then unloads the library
    DemoLibrary(const DemoLibrary &) = delete;
    DemoLibrary &operator=(const DemoLibrary &) = delete;

    // Loads the library and starts its server on root (see DemoServer).
    // False with a one-line reason.
    bool start(const std::string &root, std::string *error);
    // "http://127.0.0.1:PORT", for the HTTP client's proxy.
    std::string proxyUrl() const;
    uint16_t port() const { return port_; } // 0 before start

  private:
    void *handle_ = nullptr;
    void *server_ = nullptr;
    void (*stop_)(void *) = nullptr;
    uint16_t port_ = 0;
};
