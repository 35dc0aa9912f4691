// A text in the user's language: the host's translation through slot 0,
// or the text itself when the host has none.
#pragma once

#include <cstdint>

#include "plugin.h"

// out (size bytes) gets the translation of text, terminated within size,
// or, when the host has none, text cut to fit with zero bytes behind it.
void TranslateInto(const HostServices *host, const char *text, char *out, uint32_t size);

// The same for a text that another text with other words shares in English
// ("moderate" of a warning beside the air's): the catalog's entry of text
// in context (gettext's msgctxt), else text itself untranslated.
void TranslateInContext(const HostServices *host, const char *context, const char *text, char *out, uint32_t size);
