// A notification service for the tests: owns org.freedesktop.Notifications
// on the bus that DBUS_SESSION_BUS_ADDRESS names and writes every Notify
// call as one line to standard output, "app|icon|summary|body|urgency",
// after a first line "ready" once the name is its own. Ends when the bus
// goes away or after 60 s.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string_view>

#include <systemd/sd-bus.h>

namespace {

// Notify replies with the value before the increment, so the first call gets 1, the second 2. The
// id to replace is read but does not influence this: an update also gets a new id.
uint32_t gNextId = 1;

// Reads the arguments strictly in the order of the signature "susssasa{sv}i" and leaves the last
// one, the timeout, unread. A negative return makes sd-bus answer the caller with an error, and
// then no line is printed.
int Notify(sd_bus_message *call, void *, sd_bus_error *) {
    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    uint32_t replaces = 0;
    int r = sd_bus_message_read(call, "susss", &app, &replaces, &icon, &summary, &body);
    if (r < 0)
        return r;
    // The read position has to pass the list of actions before the hints can be entered.
    if ((r = sd_bus_message_skip(call, "as")) < 0)
        return r;
    // Printed as -1 when the call has no urgency hint.
    int urgency = -1;
    if ((r = sd_bus_message_enter_container(call, 'a', "{sv}")) < 0)
        return r;
    // Entering gives 0 at the end of the array and a negative number on an error, which the check
    // after the loop tells apart.
    while ((r = sd_bus_message_enter_container(call, 'e', "sv")) > 0) {
        const char *key = nullptr;
        if ((r = sd_bus_message_read(call, "s", &key)) < 0)
            return r;
        if (std::string_view(key) == "urgency") {
            uint8_t value = 0;
            if ((r = sd_bus_message_read(call, "v", "y", &value)) < 0)
                return r;
            urgency = value;
        } else if ((r = sd_bus_message_skip(call, "v")) < 0) {
            return r;
        }
        // An entry can be left only once its value is consumed, hence the skip for the other keys.
        if ((r = sd_bus_message_exit_container(call)) < 0)
            return r;
    }
    if (r < 0 || (r = sd_bus_message_exit_container(call)) < 0)
        return r;
    std::printf("%s|%s|%s|%s|%d\n", app, icon, summary, body, urgency);
    // The line is out before the reply is sent, so a caller that has its answer can already find
    // it.
    std::fflush(stdout);
    return sd_bus_reply_method_return(call, "u", gNextId++);
}

int Capabilities(sd_bus_message *call, void *, sd_bus_error *) {
    return sd_bus_reply_method_return(call, "as", 1, "body");
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", Notify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetCapabilities", "", "as", Capabilities, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

} // namespace

int main() {
    sd_bus *bus = nullptr;
    sd_bus_slot *slot = nullptr;
    // The object is added before the name is requested, so whoever sees the name also finds the
    // methods.
    if (sd_bus_open_user(&bus) < 0 ||
        sd_bus_add_object_vtable(bus, &slot, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                 kVtable, nullptr) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.Notifications", 0) < 0) {
        std::fputs("notify_recorder: no bus\n", stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    std::time_t end = std::time(nullptr) + 60;
    while (std::time(nullptr) < end) {
        int r = sd_bus_process(bus, nullptr);
        if (r < 0)
            break;
        // More messages may be queued, so it processes again before it waits.
        if (r > 0)
            continue;
        // Waits at most 1,000,000 µs, one second, so the end time is checked even on a silent bus.
        if (sd_bus_wait(bus, 1000000) < 0)
            break;
    }
    sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
    return 0;
}
