/*
 * Duplicates texts through a replaceable allocation function. That pointer is shared by all
 * callers, and a replacement must return memory that free() can release.
 */
#include "owned_text.h"

#include <cstdlib>
#include <cstring>

namespace {

void *SystemAllocate(std::size_t bytes) {
    return std::malloc(bytes);
}

TextAllocator gAllocate = SystemAllocate; // one per module, set only by tests

} // namespace

char *OwnedTextCopy(const char *text) {
    std::size_t length = std::strlen(text);
    // The extra byte holds the terminator, which memcpy copies along.
    char *copy = static_cast<char *>(gAllocate(length + 1));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

void SetTextAllocator(TextAllocator allocate) {
    gAllocate = allocate != nullptr ? allocate : SystemAllocate;
}
