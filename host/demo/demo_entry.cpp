// The demo server as a library of its own, loaded only by infohost --demo:
// a plain run never maps the HTTP server library and its dependencies.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "demo_server.h"

extern "C" __attribute__((visibility("default"))) void *InfohostDemoStart(const char *root, uint16_t *port,
                                                                          char *error, uint32_t size) {
    DemoServer *server = new (std::nothrow) DemoServer;
    if (server == nullptr) {
        std::snprintf(error, size, "%s", "out of memory");
        return nullptr;
    }
    try { // nothing thrown crosses the C boundary
        std::string why;
        if (server->start(root, &why)) {
            *port = server->port();
            return server;
        }
        std::snprintf(error, size, "%s", why.c_str());
    } catch (const std::exception &e) {
        std::snprintf(error, size, "%s", e.what());
    }
    delete server;
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) void InfohostDemoStop(void *server) {
    delete static_cast<DemoServer *>(server);
}
