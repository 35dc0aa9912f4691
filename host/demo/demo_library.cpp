/*
 * Loads the demo's server library at run time and drives it through two C functions looked up by
 * name. start fills the handle, the stop function and the server in that order, and the destructor
 * releases them in reverse.
 */
#include "demo_library.h"

#include <dlfcn.h>

#include "data_paths.h"
#include "translation.h"

namespace {

using StartFunction = void *(*)(const char *, uint16_t *, char *, uint32_t);
using StopFunction = void (*)(void *);

} // namespace

DemoLibrary::~DemoLibrary() {
    // start checks stop_ before it creates a server, so a server implies a usable stop_.
    if (server_ != nullptr)
        stop_(server_);
    // Must come last, as the code behind stop_ lives in the library.
    if (handle_ != nullptr)
        dlclose(handle_);
}

bool DemoLibrary::start(const std::string &root, std::string *error) {
    std::string tried;
    // The first path that loads wins; the reasons for the others are kept, as dlerror reports only
    // the latest failure.
    for (const std::string &path : DemoLibraryPaths()) {
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ != nullptr)
            break;
        const char *why = dlerror();
        tried += (tried.empty() ? "" : "; ") + std::string(why != nullptr ? why : path);
    }
    if (handle_ == nullptr) {
        *error = Printed(HostText("cannot load the demo's server: %s"), tried.c_str());
        return false;
    }
    auto start = reinterpret_cast<StartFunction>(dlsym(handle_, DEMO_START_SYMBOL));
    stop_ = reinterpret_cast<StopFunction>(dlsym(handle_, DEMO_STOP_SYMBOL));
    // The handle stays set on this path, and the destructor unloads it.
    if (start == nullptr || stop_ == nullptr) {
        *error = Printed(HostText("the demo's server library lacks %s or %s"), DEMO_START_SYMBOL, DEMO_STOP_SYMBOL);
        return false;
    }
    char why[256] = "";
    server_ = start(root.c_str(), &port_, why, sizeof why);
    if (server_ == nullptr) {
        *error = why;
        return false;
    }
    return true;
}

std::string DemoLibrary::proxyUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
