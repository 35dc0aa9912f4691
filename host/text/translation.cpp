#include "translation.h"

#include <cstdarg>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <map>
#include <mutex>

#include <libintl.h>

namespace {

const char kDomain[] = "infohost";

// "C", "POSIX" and "C.UTF-8": no language of their own.
bool IsPlainLocale(const char *name) {
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
           std::strncmp(name, "C.", 2) == 0;
}

const char *NonEmptyEnv(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The locale name the user asked for messages, as setlocale reads it.
const char *RequestedMessagesLocale() {
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char *value = NonEmptyEnv(name))
            return value;
    }
    return nullptr;
}

// The languages gettext tries, in order, as LANGUAGE gives them: the
// user's own, then the English catalog, which holds the texts that read
// better than a module's own default ("nord" is "north").
void ChooseLanguages() {
    std::string languages;
    if (const char *language = NonEmptyEnv("LANGUAGE"))
        languages = language;
    const char *messages = std::setlocale(LC_MESSAGES, nullptr);
    if (IsPlainLocale(messages)) {
        // gettext ignores LANGUAGE under "C"; C.UTF-8 is the same locale
        // but lets LANGUAGE choose. A messages locale that is not
        // installed leaves "C" too: its name still picks the language.
        if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr)
            return;
        const char *requested = RequestedMessagesLocale();
        if (languages.empty() && !IsPlainLocale(requested))
            languages = requested;
    } else if (languages.empty()) {
        languages = messages;
    }
    languages += languages.empty() ? "en" : ":en";
    setenv("LANGUAGE", languages.c_str(), 1);
}

// Translations slot 0 handed out, to their originals: a module's key may be
// one (ratefeed's currency names), while the user names the module's own.
// Bounded by the catalog.
std::mutex g_handedOutMutex;
std::map<std::string, std::string, std::less<>> g_handedOut;

void NoteHandedOut(const char *translated, const char *original) {
    // "context\004text" (gettext's own form of a text in a context) stands
    // for text.
    if (const char *mark = std::strchr(original, '\004'); mark != nullptr)
        original = mark + 1;
    std::lock_guard<std::mutex> lock(g_handedOutMutex);
    g_handedOut.try_emplace(translated, original);
}

std::mutex g_bindLock;
std::string g_catalogDir;
std::atomic<bool> g_bound{true}; // nothing to bind before StartTranslation

// The catalog is bound when the first text is looked up: a run whose
// modules translate nothing and that has nothing to say never reads it.
void BindCatalog() {
    if (g_bound.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(g_bindLock);
    if (g_bound.load(std::memory_order_relaxed))
        return;
    if (!g_catalogDir.empty())
        bindtextdomain(kDomain, g_catalogDir.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
    g_bound.store(true, std::memory_order_release);
}

} // namespace

void StartTranslation(const std::string &catalogDir) {
    ChooseLanguages();
    std::lock_guard<std::mutex> lock(g_bindLock);
    g_catalogDir = catalogDir;
    g_bound.store(false, std::memory_order_release);
}

uint32_t TranslateText(const char *text, char *out, uint32_t size) {
    // gettext("") is the catalog's header, never a translation.
    if (text == nullptr || out == nullptr || size == 0 || *text == '\0')
        return 0;
    BindCatalog();
    const char *translated = dgettext(kDomain, text);
    if (translated == text || translated == nullptr)
        return 0; // gettext hands back the text itself when it has none
    std::size_t length = Utf8Prefix(translated, size - 1);
    if (length == 0)
        return 0; // not one character fits: the caller's own text says more
    std::memcpy(out, translated, length);
    out[length] = '\0';
    NoteHandedOut(out, text);
    return 1;
}

const char *HostText(const char *message) {
    if (message == nullptr || *message == '\0')
        return message;
    BindCatalog();
    return dgettext(kDomain, message);
}

std::string Printed(const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

std::size_t Utf8Prefix(const char *text, std::size_t limit) {
    std::size_t length = strnlen(text, limit);
    if (length < limit || text[length] == '\0')
        return length; // the whole text fits
    // text[length] is the first byte left out: back off while it continues a
    // sequence (at most three continuation bytes follow a lead byte).
    for (int steps = 0; steps < 3 && length > 0; ++steps) {
        if ((static_cast<unsigned char>(text[length]) & 0xC0) != 0x80)
            break;
        --length;
    }
    return length;
}

namespace {

// The original noted for shown, else for its part after the first blank
// (*prefix: the bytes before that part); false when neither was noted.
bool FindOriginal(std::string_view shown, std::string *original, std::size_t *prefix) {
    std::lock_guard<std::mutex> lock(g_handedOutMutex);
    *prefix = 0;
    if (auto found = g_handedOut.find(shown); found != g_handedOut.end()) {
        *original = found->second;
        return true;
    }
    std::size_t blank = shown.find(' ');
    if (blank == std::string_view::npos)
        return false;
    auto found = g_handedOut.find(shown.substr(blank + 1));
    if (found == g_handedOut.end())
        return false;
    *original = found->second;
    *prefix = blank + 1;
    return true;
}

} // namespace

std::string TranslatedFrom(std::string_view shown) {
    std::string original;
    std::size_t prefix = 0;
    return FindOriginal(shown, &original, &prefix) ? original : std::string();
}

std::string UntranslatedText(std::string_view shown) {
    std::string original;
    std::size_t prefix = 0;
    if (!FindOriginal(shown, &original, &prefix))
        return std::string(shown);
    return std::string(shown.substr(0, prefix)) + original;
}
