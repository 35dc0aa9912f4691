// The session bus's notification service through sd-bus, in the library
// infohost_notify.so beside the platform libraries: loaded only when the
// configuration asks for notifications, so that no other run maps
// libsystemd. Plain C entry points, looked up by name; nothing thrown
// crosses them.
#pragma once

#include <cstdint>

#define NOTIFY_OPEN_SYMBOL "InfohostNotifyOpen"
#define NOTIFY_SEND_SYMBOL "InfohostNotifySend"
#define NOTIFY_CLOSE_SYMBOL "InfohostNotifyClose"

extern "C" {
// Connects to the user's session bus (DBUS_SESSION_BUS_ADDRESS, else
// $XDG_RUNTIME_DIR/bus); a method call waits at most timeoutMs. nullptr
// with the reason in error (size bytes) when there is no bus.
using NotifyOpenFunction = void *(*)(uint32_t timeoutMs, char *error, uint32_t size);
// org.freedesktop.Notifications.Notify: app name, no replaced id, icon,
// summary, body, no actions, the urgency hint (0 low, 1 normal, 2
// critical), the server's default time-out. 0, or a negative errno with
// the reason in error. Every text must be UTF-8.
using NotifySendFunction = int (*)(void *bus, const char *app, const char *icon, const char *summary,
                                   const char *body, uint8_t urgency, char *error, uint32_t size);
using NotifyCloseFunction = void (*)(void *bus);
}
