// Header lines through the field-list calls: every line of the input is
// parsed into a list, then each field read back by index and by key, and
// the list copied. A field the parser accepted must be found by its key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ecshttp.h"

namespace {

constexpr uint32_t kTextSize = 256;

void CheckFields(uint32_t list) {
    uint32_t count = 0;
    if (HTTPClntReqFldCount(list, &count) != 0)
        std::abort();
    for (uint32_t i = 0; i < count; ++i) {
        char key[kTextSize], value[kTextSize], found[kTextSize];
        if (HTTPClntReqFldGetAt(list, i, key, sizeof key, value, sizeof value) != 0)
            std::abort();
        if (std::strlen(key) >= sizeof key || std::strlen(value) >= sizeof value)
            std::abort();
        // A key cut to the buffer, or holding a zero byte, need not match.
        if (std::strlen(key) < sizeof key - 1 &&
            HTTPClntReqFldGet(list, key, found, sizeof found) != 0)
            std::abort();
    }
    char key[1], value[1];
    if (HTTPClntReqFldGetAt(list, count, key, sizeof key, value, sizeof value) == 0)
        std::abort(); // no field behind the last
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    uint32_t list = 0, copy = 0;
    if (HTTPClntReqFldCreate(&list) != 0)
        return 0;
    if (HTTPClntReqFldCreate(&copy) != 0) {
        HTTPClntReqFldDestroy(list);
        return 0;
    }
    const char *text = reinterpret_cast<const char *>(data);
    std::size_t start = 0;
    uint32_t mode = FIELD_SET_REPLACE;
    while (start < size) {
        const void *end = std::memchr(text + start, '\n', size - start);
        std::size_t length = end != nullptr ? static_cast<const char *>(end) - (text + start) + 1 : size - start;
        uint32_t before = 0, after = 0;
        HTTPClntReqFldCount(list, &before);
        uint32_t rc = HTTPClntReqFldSetString(list, text + start, static_cast<uint32_t>(length), mode);
        HTTPClntReqFldCount(list, &after);
        // A refused line adds nothing, an appended one one field, a
        // replacing one at most one.
        bool added = after == before + 1;
        if (rc != 0 ? after != before : mode == FIELD_SET_APPEND ? !added : !added && after != before)
            std::abort();
        mode ^= 1;
        start += length;
    }
    CheckFields(list);
    if (HTTPClntReqFldCopy(copy, list, 0) != 0)
        std::abort();
    CheckFields(copy);
    HTTPClntReqFldDestroy(copy);
    HTTPClntReqFldDestroy(list);
    return 0;
}
