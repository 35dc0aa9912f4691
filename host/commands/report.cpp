/*
 * Builds the text about one module as a single string and prints nothing itself. InfoText passes
 * the module's own strings through Indented, which cleans them and puts a placeholder for null,
 * after SplitDescription has tried to take maker and version out of the table's description. What
 * infohost itself knows about the module follows, if it knows it.
 */
#include "report.h"

#include "sanitize.h"
#include "translation.h"

namespace {

const char *OrNone(const char *text) { return text != nullptr ? text : HostText("(none)"); }

// Continuation lines of a text with line feeds are indented under the first.
std::string Indented(const char *label, const char *text) {
    std::string out = std::string(label) + ": ";
    std::string value = OrNone(text);
    std::size_t start = 0;
    for (;;) {
        // Splitting comes before cleaning, so CleanText is not handed the line feeds that separate
        // lines. "a\nb\n" gives "label: a" and "  b": a line feed at the very end adds no empty
        // line.
        std::size_t end = value.find('\n', start);
        out += CleanText(value.substr(start, end - start), Controls::ToSpace) + '\n';
        if (end == std::string::npos || end + 1 == value.size())
            break;
        out += "  ";
        start = end + 1;
    }
    return out;
}

// "@#Maker:1.2.3#@ text": the maker, the version and the text after it.
bool SplitDescription(const std::string &description, std::string *maker, std::string *version,
                      std::string *text) {
    if (description.rfind("@#", 0) != 0)
        return false;
    // In the example above colon is 7 and end is 13, so the maker is 5 characters from 2 and the
    // version 5 from 8. Searching from 2 keeps the '#' of the opening mark from also counting as
    // the start of the closing one.
    std::size_t end = description.find("#@", 2);
    std::size_t colon = description.find(':', 2);
    // A first colon after the closing mark belongs to the text, not to a version. The outputs are
    // still untouched here.
    if (end == std::string::npos || colon == std::string::npos || colon > end)
        return false;
    *maker = description.substr(2, colon - 2);
    *version = description.substr(colon + 1, end - colon - 1);
    std::size_t start = description.find_first_not_of(' ', end + 2);
    *text = start == std::string::npos ? std::string() : description.substr(start);
    return true;
}

} // namespace

std::string InfoText(const std::string &name, const PluginInfo &info, const ModuleExportTable *table,
                     const KnownModule *known) {
    std::string out = Indented(HostText("short name"), info.shortName) + Indented(HostText("title"), info.title) +
                      Indented(HostText("home"), info.home) + Indented(HostText("description"), info.description);
    std::string maker, version, text;
    if (table != nullptr && table->description != nullptr &&
        SplitDescription(table->description, &maker, &version, &text))
        out += Indented(HostText("maker"), maker.c_str()) + Indented(HostText("version"), version.c_str()) +
               Indented(HostText("module description"), text.c_str());
    else if (table != nullptr)
        out += Indented(HostText("module description"), table->description);
    else
        out += Printed(HostText("module description: (none: the module has no %s table)"), MODULE_EXPORTS_SYMBOL) +
               '\n';
    if (known == nullptr) {
        out += std::string(HostText("settings: not known to infohost (see the module's own documentation)")) + '\n';
        return out;
    }
    std::string example = known->example;
    std::string section = "[" + name + "]\n";
    // The end of the string counts as a line end, so the example may or may not close with a line
    // feed.
    for (std::size_t start = 0; start < example.size();) {
        std::size_t end = example.find('\n', start);
        section += "  " + example.substr(start, end - start) + '\n';
        start = end == std::string::npos ? example.size() : end + 1;
    }
    out += Printed(HostText("settings: %s"), HostText(known->settingsHelp)) + '\n' +
           Printed(HostText("reports: %s"), HostText(known->fieldsHelp)) + '\n' +
           Printed(HostText("server override: %s=HOST[:PORT]"), known->hostVariable) + '\n' +
           HostText("example (config.ini):") + "\n  " + section;
    return out;
}
