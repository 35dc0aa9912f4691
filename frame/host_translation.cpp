#include "host_translation.h"

#include <cstring>

#include "text.h"

void TranslateInto(const HostServices *host, const char *text, char *out, uint32_t size) {
    if (size == 0)
        return;
    if (host != nullptr && host->translate != nullptr && host->translate(text, out, size) != 0) {
        out[size - 1] = '\0'; // a host that overran its size still ends here
        return;
    }
    std::memset(out, 0, size);
    TextCopy(out, size, text);
}
