/*
 * Plays the host's part for a plug-in module. Module opens the shared object and fills its
 * function pointers; the static host functions answer the module's calls from the single Host,
 * where a test sets the answers and reads back what was asked. The remaining classes tie a field
 * list, an event semaphore or an environment variable to a scope.
 */
#include "test_host.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "ecshttp.h"
#include "os2api.h"
#include "text.h"

namespace testhost {

std::string pluginPath(const std::string &name) {
    return std::string(TEST_PLUGIN_DIR) + "/" + name + ".so";
}

// --- Module ---

template <typename F>
static void bind(void *handle, const char *name, F &slot) {
    slot = reinterpret_cast<F>(dlsym(handle, name));
}

Module::Module(const std::string &path) {
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // modules that export the same names apart.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char *why = dlerror();
        error_ = why != nullptr ? why : "dlopen failed";
        return;
    }
    bind(handle_, "InitModule", InitModule);
    bind(handle_, "DoneModule", DoneModule);
    bind(handle_, "GetInfo", GetInfo);
    bind(handle_, "Init", Init);
    bind(handle_, "Done", Done);
    bind(handle_, "Store", Store);
    bind(handle_, "GetResult", GetResult);
    bind(handle_, "Update", Update);
    exports = static_cast<const ModuleExportTable *>(dlsym(handle_, MODULE_EXPORTS_SYMBOL));
}

// Closing may unload the code, so the entry points and exports must not be used once the Module is
// gone.
Module::~Module() {
    if (handle_ != nullptr)
        dlclose(handle_);
}

void *Module::symbol(const char *name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

// --- Host services ---

static uint32_t hostTranslate(const char *text, char *out, uint32_t size) {
    const auto &table = Host::instance().translations;
    auto it = table.find(text);
    // An unknown text answers 0 and leaves out untouched.
    if (it == table.end())
        return 0;
    TextCopy(out, size, it->second.c_str());
    return 1;
}

static void hostTimeOfDay(TimeOfDay *now) {
    *now = Host::instance().now;
}

uint32_t hostTempFileName(char *out, uint32_t size) {
    Host &host = Host::instance();
    if (!host.giveTempNames)
        return 0;
    // An override is handed out as it stands and does not advance the counter; otherwise the names
    // run download-0.tmp, download-1.tmp and so on. Only the name is made here, not the file.
    std::string name = host.tempNameOverride;
    if (name.empty())
        name = host.tempDir_ + "/download-" + std::to_string(host.nextTemp_++) + ".tmp";
    host.tempNamesGiven.push_back(name);
    TextCopy(out, size, name.c_str());
    return 1;
}

static int32_t hostDisplayTemperature(int32_t celsius) {
    Host::instance().displayCalls.push_back(celsius);
    // 21 gives 37.8 + 32 = 69.8, which rounds to 70.
    return static_cast<int32_t>(std::lround(celsius * 9.0 / 5.0 + 32.0));
}

Host &Host::instance() {
    static Host host;
    return host;
}

Host::Host() {
    services_.translate = hostTranslate;
    services_.timeOfDay = hostTimeOfDay;
    services_.tempFileName = hostTempFileName;
    services_.reserved = nullptr;
    services_.displayTemperature = hostDisplayTemperature;
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
    char pattern[] = "/tmp/testhost-XXXXXX";
    if (mkdtemp(pattern) != nullptr)
        tempDir_ = pattern;
}

Host::~Host() {
    if (!tempDir_.empty()) {
        // With an error_code, a file system error is reported instead of thrown out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(tempDir_, ignored);
    }
}

// tempDir_ and nextTemp_ stay as they are, so names built from the counter do not repeat after a
// reset.
void Host::reset() {
    translations.clear();
    now = TimeOfDay{0, 12};
    giveTempNames = true;
    tempNameOverride.clear();
    tempNamesGiven.clear();
    displayCalls.clear();
}

// --- HostOverride ---

HostOverride::HostOverride(const char *variable, uint16_t port) : variable_(variable) {
    setenv(variable, ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
}

HostOverride::~HostOverride() {
    unsetenv(variable_.c_str());
}

// --- FieldList ---

FieldList::FieldList() {
    EXPECT_EQ(HTTPClntReqFldCreate(&handle_), 0u) << "cannot create a field list";
}

FieldList::~FieldList() {
    if (handle_ != FIELD_LIST_NONE)
        HTTPClntReqFldDestroy(handle_);
}

void FieldList::set(const std::string &key, const std::string &value) {
    EXPECT_EQ(HTTPClntReqFldSet(handle_, key.c_str(), value.c_str(), FIELD_SET_REPLACE), 0u) << key;
}

std::string FieldList::get(const std::string &key) const {
    char value[4096];
    HTTPClntReqFldGet(handle_, key.c_str(), value, sizeof value);
    return value;
}

Fields fieldsOf(uint32_t list) {
    Fields out;
    uint32_t count = 0;
    if (HTTPClntReqFldCount(list, &count) != 0)
        return out;
    for (uint32_t i = 0; i < count; ++i) {
        char key[512], value[4096];
        // An entry that cannot be read is skipped, so the result may be shorter than count.
        if (HTTPClntReqFldGetAt(list, i, key, sizeof key, value, sizeof value) == 0)
            out.emplace_back(key, value);
    }
    return out;
}

// --- EventSem ---

EventSem::EventSem() {
    EXPECT_EQ(DosCreateEventSem(nullptr, &handle_, 0, 0), 0u) << "cannot create an event semaphore";
}

EventSem::~EventSem() {
    DosCloseEventSem(handle_);
}

void EventSem::post() {
    DosPostEventSem(handle_);
}

void EventSem::reset() {
    // DosResetEventSem hands back the number of posts, which is not needed here.
    uint32_t count = 0;
    DosResetEventSem(handle_, &count);
}

} // namespace testhost
