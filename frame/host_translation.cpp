/*
 * Asks the host's translate slot for a text and falls back to the text itself when the host, the
 * slot or the translation is missing. The context variant differs only in the key it asks with.
 */
#include "host_translation.h"

#include <cstring>

#include "text.h"

namespace {
constexpr uint32_t kContextKeySize = 128; // "context\004text" of a module's word
} // namespace

void TranslateInto(const HostServices *host, const char *text, char *out, uint32_t size) {
    if (size == 0)
        return;
    if (host != nullptr && host->translate != nullptr && host->translate(text, out, size) != 0) {
        out[size - 1] = '\0'; // a host that overran its size still ends here
        return;
    }
    // TextCopy stops at the terminator, so the zero bytes behind the text come from here.
    std::memset(out, 0, size);
    TextCopy(out, size, text);
}

void TranslateInContext(const HostServices *host, const char *context, const char *text, char *out, uint32_t size) {
    if (size == 0)
        return;
    char key[kContextKeySize];
    // A key of more than 127 bytes is cut here, and the host is then asked with the cut key.
    TextFormat(key, sizeof key, "%s\004%s", context, text);
    if (host != nullptr && host->translate != nullptr && host->translate(key, out, size) != 0) {
        out[size - 1] = '\0';
        return;
    }
    std::memset(out, 0, size);
    TextCopy(out, size, text);
}
