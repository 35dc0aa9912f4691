// The notification call over sd-bus (libsystemd), as a library of its own.
#include <cstdio>
#include <cstring>

#include <systemd/sd-bus.h>

#include "notify_bus.h"

namespace {

// Prefers the message that came back in the bus's error reply; without one it falls back on
// strerror of the code, whose sign does not matter. snprintf cuts the text to size bytes and
// terminates it.
void Reason(int code, const sd_bus_error *failure, char *error, uint32_t size) {
    if (failure != nullptr && sd_bus_error_is_set(failure) && failure->message != nullptr)
        std::snprintf(error, size, "%s", failure->message);
    else
        std::snprintf(error, size, "%s", std::strerror(code < 0 ? -code : code));
}

} // namespace

extern "C" __attribute__((visibility("default"))) void *InfohostNotifyOpen(uint32_t timeoutMs, char *error,
                                                                           uint32_t size) {
    sd_bus *bus = nullptr;
    int r = sd_bus_open_user(&bus);
    // sd-bus counts in microseconds: 5000 ms becomes 5000000. The cast comes before the product,
    // which in 32 bits would wrap from 4294968 ms on.
    if (r >= 0)
        r = sd_bus_set_method_call_timeout(bus, static_cast<uint64_t>(timeoutMs) * 1000);
    const char *unique = nullptr;
    if (r >= 0)
        r = sd_bus_get_unique_name(bus, &unique); // waits for the bus's answer to Hello
    if (r < 0) {
        Reason(r, nullptr, error, size);
        // bus is still null when the open itself failed, which this call accepts.
        sd_bus_flush_close_unref(bus);
        return nullptr;
    }
    return bus;
}

extern "C" __attribute__((visibility("default"))) int InfohostNotifySend(void *handle, const char *app,
                                                                         const char *icon, const char *summary,
                                                                         const char *body, uint8_t urgency,
                                                                         char *error, uint32_t size) {
    auto *bus = static_cast<sd_bus *>(handle);
    sd_bus_message *call = nullptr;
    sd_bus_message *reply = nullptr;
    sd_bus_error failure = SD_BUS_ERROR_NULL;
    int r = sd_bus_message_new_method_call(bus, &call, "org.freedesktop.Notifications",
                                           "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                           "Notify");
    // The trailing "as" takes its element count from the final 0, so the action list is empty; the
    // 0u is the replaced id.
    if (r >= 0)
        r = sd_bus_message_append(call, "susssas", app, 0u, icon, summary, body, 0);
    // One dictionary entry: the key, then a variant of type "y" holding the urgency. The -1
    // belongs to the closing "i", the time-out.
    if (r >= 0)
        r = sd_bus_message_append(call, "a{sv}i", 1, "urgency", "y", urgency, -1);
    // A time-out of 0 selects the one set on the bus by InfohostNotifyOpen.
    if (r >= 0)
        r = sd_bus_call(bus, call, 0, &failure, &reply);
    if (r < 0)
        Reason(r, &failure, error, size);
    // failure owns the message text, so it is freed only after Reason has copied it.
    sd_bus_error_free(&failure);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    // sd_bus_call may return a positive number on success; callers get plain 0.
    return r < 0 ? r : 0;
}

extern "C" __attribute__((visibility("default"))) void InfohostNotifyClose(void *handle) {
    sd_bus_flush_close_unref(static_cast<sd_bus *>(handle));
}
