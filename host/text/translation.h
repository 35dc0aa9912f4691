// The host's translation of texts through GNU gettext, domain "infohost".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Binds the domain to the catalogs under catalogDir (as CatalogDirectory()
// gives it) with UTF-8 output, when the first text is looked up. Call once
// in main after setlocale(LC_ALL, ""), before other threads start.
//
// gettext ignores LANGUAGE while LC_MESSAGES is the "C" locale, and a
// locale that is not installed leaves LC_MESSAGES at "C" too. Under "C"
// (or POSIX, or C.UTF-8) LC_MESSAGES alone becomes C.UTF-8, so that a
// language asked for with LANGUAGE, or with LC_ALL / LC_MESSAGES / LANG
// naming a missing locale, is still found. LANGUAGE is then set to the
// user's language (LANGUAGE, else the messages locale's name) followed by
// "en": the English catalog, which holds the texts that read better than a
// module's own English default, comes after the user's catalog and alone
// when nobody asked for a language. Other categories are left alone.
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

// A message from a format (usually HostText's) and its arguments, as
// printf would write it.
std::string Printed(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Marks a text for the catalog where it is written; HostText translates it
// where it is shown.
constexpr const char *HostWord(const char *text) { return text; }

// What a module handed to slot 0 for a text it got back translated: the
// original of shown when slot 0 gave shown out as a translation, or of its
// part after the first blank (ratefeed's keys put a nominal before the
// name). shown itself otherwise. Safe from any thread.
std::string UntranslatedText(std::string_view shown);
// The text slot 0 translated into shown (or into its part after the first
// blank) in this process; empty when it handed out none such.
std::string TranslatedFrom(std::string_view shown);
