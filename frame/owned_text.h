// Copies of texts that a module owns (released with free()), allocated
// through one seam so that tests can make an allocation fail.
#pragma once

#include <cstddef>

// A new copy of text; nullptr when memory cannot be had.
char *OwnedTextCopy(const char *text);

// The allocation OwnedTextCopy uses; nullptr restores malloc.
using TextAllocator = void *(*)(std::size_t bytes);
void SetTextAllocator(TextAllocator allocate);
