#include "report.h"

#include "ecshttp.h"

namespace {

constexpr uint32_t kKeySize = 256;    // bytes, with the terminator
constexpr uint32_t kValueSize = 4096; // bytes, with the terminator; longer values are cut

const char *OrNone(const char *text) { return text != nullptr ? text : "(none)"; }

// Continuation lines of a text with line feeds are indented under the first.
void PrintIndented(std::FILE *out, const char *label, const char *text) {
    std::fprintf(out, "%s: ", label);
    for (const char *p = OrNone(text); *p != '\0'; ++p) {
        std::fputc(*p, out);
        if (*p == '\n' && p[1] != '\0')
            std::fputs("  ", out);
    }
    std::fputc('\n', out);
}

} // namespace

void PrintInfo(std::FILE *out, const PluginInfo &info, const ModuleExportTable *table) {
    PrintIndented(out, "short name", info.shortName);
    PrintIndented(out, "title", info.title);
    PrintIndented(out, "home", info.home);
    PrintIndented(out, "description", info.description);
    std::fprintf(out, "instance size: %u\n", static_cast<unsigned>(info.instanceSize));
    if (table != nullptr)
        PrintIndented(out, "module description", table->description);
    else
        std::fputs("module description: (none: the module has no " MODULE_EXPORTS_SYMBOL " table)\n", out);
}

bool PrintFields(std::FILE *out, uint32_t list, FieldStyle style) {
    uint32_t count = 0;
    if (HTTPClntReqFldCount(list, &count) != 0)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        char key[kKeySize];
        char value[kValueSize];
        if (HTTPClntReqFldGetAt(list, i, key, sizeof key, value, sizeof value) != 0)
            return false;
        std::fprintf(out, style == FieldStyle::KeyColonValue ? "%s: %s\n" : "%s=%s\n", key, value);
    }
    return true;
}
