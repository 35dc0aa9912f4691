// The host's translation of texts through GNU gettext, domain "infohost".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Binds the domain to the catalogs under catalogDir (as CatalogDirectory()
// gives it) with UTF-8 output, when the first text is looked up. Call once
// in main after setlocale(LC_ALL, ""), before other threads start.
//
// gettext ignores LANGUAGE while LC_MESSAGES is the "C" locale, and a
// locale that is not installed leaves LC_MESSAGES at "C" too. When the
// user asked for a language that way (LANGUAGE, or LC_ALL / LC_MESSAGES /
// LANG naming a missing locale), LC_MESSAGES alone becomes C.UTF-8 and, if
// LANGUAGE was empty, LANGUAGE is set from that name, so the catalog is
// still found. Other categories are left alone.
void StartTranslation(const std::string &catalogDir);

// Slot 0 of HostServices: nonzero when the catalog has a translation of
// text, which is then in out, terminated, cut at a UTF-8 character
// boundary to fit size bytes. 0, with out untouched, for a text without a
// translation, an empty text or a size of 0.
uint32_t TranslateText(const char *text, char *out, uint32_t size);

// The longest prefix of text within limit bytes that does not end inside
// a UTF-8 sequence.
std::size_t Utf8Prefix(const char *text, std::size_t limit);

// The host's own messages in the user's language, or message itself.
// format_arg: a printf format passed through keeps its argument checks.
const char *HostText(const char *message) __attribute__((format_arg(1)));
