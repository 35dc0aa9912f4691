// The host a module downloads from: its service's own, or HOST[:PORT]
// named by an environment variable (a mirror, or a local server for the
// demo and the tests). A name may hold only letters, digits and ".-:[]",
// so it can change the host of an address and never its path or query.
#pragma once

#include <cstddef>

constexpr std::size_t kMaxServiceHost = 255; // characters of an override

// True when text is 1 to kMaxServiceHost letters, digits and ".-:[]".
[[nodiscard]] bool IsServiceHost(const char *text);

// The value of variable when it is set and IsServiceHost, else
// serviceHost. The pointer stays valid until the environment changes.
const char *ServiceHost(const char *variable, const char *serviceHost);

// "http://", host (serviceHost unless host IsServiceHost), then rest (the
// path and what follows it), cut to size.
void FormatServiceAddress(char *out, std::size_t size, const char *host, const char *serviceHost, const char *rest);

// For a service that speaks HTTPS: "https://" serviceHost rest, or, when
// variable names a usable host, "http://" that host rest, cut to size.
void FormatSecureServiceAddress(char *out, std::size_t size, const char *variable, const char *serviceHost,
                                const char *rest);
