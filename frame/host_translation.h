// A text in the user's language: the host's translation through slot 0,
// or the text itself when the host has none.
#pragma once

#include <cstdint>

#include "plugin.h"

// out (size bytes) gets the translation of text, terminated within size,
// or, when the host has none, text cut to fit with zero bytes behind it.
void TranslateInto(const HostServices *host, const char *text, char *out, uint32_t size);
