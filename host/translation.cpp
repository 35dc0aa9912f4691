#include "translation.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>

#include <libintl.h>

namespace {

const char kDomain[] = "infohost";

bool IsPlainLocale(const char *name) {
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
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

void AllowLanguageUnderPlainLocale() {
    if (!IsPlainLocale(std::setlocale(LC_MESSAGES, nullptr)))
        return;
    const char *language = NonEmptyEnv("LANGUAGE");
    const char *requested = RequestedMessagesLocale();
    if (language == nullptr && (requested == nullptr || IsPlainLocale(requested)))
        return; // nobody asked for another language
    if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr)
        return;
    if (language == nullptr)
        setenv("LANGUAGE", requested, 1);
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
    AllowLanguageUnderPlainLocale();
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
    return 1;
}

const char *HostText(const char *message) {
    if (message == nullptr || *message == '\0')
        return message;
    BindCatalog();
    return dgettext(kDomain, message);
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
