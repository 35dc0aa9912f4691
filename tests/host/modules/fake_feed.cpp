// fake_feed: a module for host tests. It downloads nothing; its results
// report what the host gave it (settings, display preferences, host
// services, the cancel semaphore), so a test can check the host from the
// output. Settings: "test.value" (required), "test.temps" (Celsius numbers
// separated by commas), "test.init" (1: Init fails with 1), "test.result"
// (1: GetResult fails), "test.wait" (1: Update waits for the cancel
// semaphore, after creating the file "test.ready"), "test.stall" (Update
// sleeps that many milliseconds, deaf to the cancel, after creating
// "test.ready": a download that ignores a signal), "test.script" (what
// each Update does in turn, the last one repeating: ok, error (only an
// "ERROR" field), empty (no field), nothing (Update returns 0)). When the environment
// names FAKE_FEED_TRACE, every entry point appends its name to that file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "ecshttp.h"
#include "export.h"
#include "plugin.h"
#include "syslayer.h"
#include "text.h"

namespace {

constexpr uint32_t kCancelWaitMs = 30000; // a test that never cancels still ends

struct Instance {
    char value[64];
    char temps[128];
    char ready[320];
    bool failResult;
    bool waitForCancel;
    unsigned stallMs;
    bool updated;
    bool cancelled;
    bool gotTempName;
    char tempName[320];
    unsigned tempDirMode;
    TimeOfDay time;
    char script[128];
    unsigned updates;
    char outcome[16]; // of the last Update
};

const HostServices *g_host = nullptr;
unsigned g_conversions = 0; // calls of slot 4

const PluginInfo kInfo = {
    "fake",
    sizeof(Instance),
    "Fake Feed",
    "http://127.0.0.1/fake",
    "A module for host tests.\nIt reports what the host gave it.",
};

void Trace(const char *entry) {
    const char *file = std::getenv("FAKE_FEED_TRACE");
    if (file == nullptr)
        return;
    if (std::FILE *out = std::fopen(file, "a")) {
        std::fprintf(out, "%s\n", entry);
        std::fclose(out);
    }
}

bool Setting(uint32_t list, const char *key, char *out, uint32_t size) {
    return HTTPClntReqFldGet(list, key, out, size) == 0;
}

bool SettingIsOne(uint32_t list, const char *key) {
    char text[8];
    return Setting(list, key, text, sizeof text) && std::strcmp(text, "1") == 0;
}

void Add(uint32_t output, const char *key, const char *value) {
    HTTPClntReqFldSet(output, key, value, FIELD_SET_APPEND);
}

// Asks the host for a temporary name, writes and removes the file, and
// notes the mode of the directory it lies in.
void UseTempFile(Instance &in) {
    in.gotTempName = g_host != nullptr && g_host->tempFileName(in.tempName, sizeof in.tempName) != 0;
    if (!in.gotTempName)
        return;
    if (std::FILE *file = std::fopen(in.tempName, "w")) {
        std::fputs("body", file);
        std::fclose(file);
    }
    char dir[320];
    TextCopy(dir, sizeof dir, in.tempName);
    if (char *slash = std::strrchr(dir, '/'))
        *slash = '\0';
    struct stat info{};
    in.tempDirMode = stat(dir, &info) == 0 ? (info.st_mode & 07777) : 0;
    std::remove(in.tempName);
}

void AddTemperatures(const Instance &in, const DisplayPrefs &prefs, uint32_t output) {
    char list[sizeof in.temps];
    TextCopy(list, sizeof list, in.temps);
    int n = 0;
    for (char *item = std::strtok(list, ","); item != nullptr; item = std::strtok(nullptr, ",")) {
        int32_t celsius = static_cast<int32_t>(std::strtol(item, nullptr, 10));
        int32_t shown = celsius;
        if ((prefs.flags & DISPLAY_CELSIUS) == 0 && g_host != nullptr) {
            shown = g_host->displayTemperature(celsius);
            ++g_conversions;
        }
        char key[32], value[32];
        TextFormat(key, sizeof key, "Temperature %d", ++n);
        TextFormat(value, sizeof value, "%d%s", static_cast<int>(shown), prefs.suffix);
        Add(output, key, value);
    }
}

} // namespace

#ifndef MODULE_NO_INIT
PLUGIN_EXPORT void InitModule(const HostServices *host) {
    Trace("InitModule");
    g_host = host;
}

PLUGIN_EXPORT void DoneModule(void) {
    Trace("DoneModule");
    g_host = nullptr;
}
#endif

PLUGIN_EXPORT const PluginInfo *GetInfo(void) { return &kInfo; }

PLUGIN_EXPORT uint32_t Init(uint32_t settings, void *instance) {
    Trace("Init");
    Instance &in = *static_cast<Instance *>(instance);
    std::memset(&in, 0, sizeof in);
    if (SettingIsOne(settings, "test.init"))
        return INIT_NO_RESOURCE;
    if (!Setting(settings, "test.value", in.value, sizeof in.value))
        return INIT_BAD_SETTINGS;
    Setting(settings, "test.temps", in.temps, sizeof in.temps);
    Setting(settings, "test.ready", in.ready, sizeof in.ready);
    Setting(settings, "test.script", in.script, sizeof in.script);
    in.failResult = SettingIsOne(settings, "test.result");
    in.waitForCancel = SettingIsOne(settings, "test.wait");
    char stall[16];
    if (Setting(settings, "test.stall", stall, sizeof stall))
        in.stallMs = static_cast<unsigned>(std::strtoul(stall, nullptr, 10));
    return INIT_READY;
}

PLUGIN_EXPORT void Done(void *) { Trace("Done"); }

PLUGIN_EXPORT uint32_t Store(void *instance, uint32_t settings) {
    Trace("Store");
    const Instance &in = *static_cast<const Instance *>(instance);
    HTTPClntReqFldSet(settings, "test.value", in.value, FIELD_SET_REPLACE);
    return 0;
}

// Entry n of the comma-separated script (the last one for later n), "ok"
// without a script.
void ScriptStep(const char *script, unsigned n, char *out, std::size_t size) {
    TextCopy(out, size, "ok");
    const char *item = script;
    for (unsigned i = 0; *item != '\0'; ++i) {
        const char *comma = std::strchr(item, ',');
        std::size_t length = comma != nullptr ? static_cast<std::size_t>(comma - item) : std::strlen(item);
        TextCopyN(out, size, item, length);
        if (i == n || comma == nullptr)
            return;
        item = comma + 1;
    }
}

PLUGIN_EXPORT uint32_t Update(void *instance, uint32_t cancelSem) {
    Trace("Update");
    Instance &in = *static_cast<Instance *>(instance);
    in.updated = true;
    ScriptStep(in.script, in.updates++, in.outcome, sizeof in.outcome);
    if (std::strcmp(in.outcome, "nothing") == 0)
        return 0;
    if (g_host != nullptr)
        g_host->timeOfDay(&in.time);
    UseTempFile(in);
    if (in.waitForCancel || in.stallMs > 0) {
        if (std::FILE *ready = std::fopen(in.ready, "w"))
            std::fclose(ready);
    }
    if (in.stallMs > 0) {
        usleep(in.stallMs * 1000u);
        in.cancelled = SysEventWait(cancelSem, 0) == 1;
    } else if (in.waitForCancel) {
        in.cancelled = SysEventWait(cancelSem, kCancelWaitMs) == 1;
    } else {
        in.cancelled = SysEventWait(cancelSem, 0) == 1;
    }
    return 1;
}

PLUGIN_EXPORT uint32_t GetResult(void *instance, const DisplayPrefs *prefs, uint32_t output) {
    Trace("GetResult");
    const Instance &in = *static_cast<const Instance *>(instance);
    if (std::strcmp(in.outcome, "error") == 0) {
        HTTPClntReqFldSet(output, "ERROR", "Host not found", FIELD_SET_REPLACE);
        return 0;
    }
    if (std::strcmp(in.outcome, "empty") == 0)
        return 0;
    char text[1100];
    Add(output, "Value", in.value);
    TextFormat(text, sizeof text, "%u", in.updates);
    Add(output, "Round", text);
    TextFormat(text, sizeof text, "%u", static_cast<unsigned>(prefs->flags));
    Add(output, "Flags", text);
    AddTemperatures(in, *prefs, output);
    TextFormat(text, sizeof text, "%u", g_conversions);
    Add(output, "Conversions", text);
    if (g_host != nullptr) {
        TextCopy(text, sizeof text, "word (untranslated)");
        g_host->translate("word", text, sizeof text);
        Add(output, "Translated", text);
        TextFormat(text, sizeof text, "%02u:%02u", static_cast<unsigned>(in.time.hour),
                   static_cast<unsigned>(in.time.minute));
        Add(output, "Time", text);
    }
    Add(output, "Temp Name", in.gotTempName ? in.tempName : "(none)");
    TextFormat(text, sizeof text, "%o", in.tempDirMode);
    Add(output, "Temp Dir Mode", text);
    Add(output, "Cancelled", in.cancelled ? "yes" : "no");
    std::memset(text, 'x', 1000);
    text[1000] = '\0';
    Add(output, "Long", text);
    return in.failResult ? 1 : 0;
}
