/*
 * Builds the text that describes one module: labelled lines from its info and export table, then
 * the settings help if the host knows the module. InfoText only returns the string and writes
 * nothing. Indented lays out each text the module supplies, and OrNone replaces a null pointer
 * before a std::string is made from it.
 */
#include "report.h"

#include "sanitize.h"

namespace {

const char *OrNone(const char *text) { return text != nullptr ? text : "(none)"; }

// Continuation lines of a text with line feeds are indented under the first.
std::string Indented(const char *label, const char *text) {
    std::string out = std::string(label) + ": ";
    std::string value = OrNone(text);
    std::size_t start = 0;
    for (;;) {
        std::size_t end = value.find('\n', start);
        // On the last line end is npos, and the huge count makes substr stop at the end of the
        // text.
        out += CleanText(value.substr(start, end - start), Controls::ToSpace) + '\n';
        // A line feed that ends the text opens no further line: "a\nb\n" has its last feed at 3,
        // and 3 + 1 is the size.
        if (end == std::string::npos || end + 1 == value.size())
            break;
        out += "  ";
        start = end + 1;
    }
    return out;
}

} // namespace

std::string InfoText(const std::string &name, const PluginInfo &info, const ModuleExportTable *table,
                     const KnownModule *known) {
    std::string out = Indented("short name", info.shortName) + Indented("title", info.title) +
                      Indented("home", info.home) + Indented("description", info.description) +
                      "instance size: " + std::to_string(info.instanceSize) + '\n';
    if (table != nullptr)
        out += Indented("module description", table->description);
    else
        out += "module description: (none: the module has no " MODULE_EXPORTS_SYMBOL " table)\n";
    if (known == nullptr) {
        out += "settings: not known to infohost (see the module's own documentation)\n";
        return out;
    }
    std::string example = known->example;
    std::string section = "[" + name + "]\n";
    for (std::size_t start = 0; start < example.size();) {
        std::size_t end = example.find('\n', start);
        section += "  " + example.substr(start, end - start) + '\n';
        // Without a final line feed, start must go to the size, as npos + 1 would wrap to 0 and
        // repeat the example forever.
        start = end == std::string::npos ? example.size() : end + 1;
    }
    out += std::string("settings: ") + known->settingsHelp + '\n' + "reports: " + known->fieldsHelp + '\n' +
           "server override: " + known->hostVariable + "=HOST[:PORT]\n" + "example (config.ini):\n  " + section;
    return out;
}
