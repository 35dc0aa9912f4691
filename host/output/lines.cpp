// The line formats of i3blocks and polybar (i3blocks' persistent blocks
// read JSON lines).
#include "json_line.h"
#include "render.h"

namespace {

// polybar reads "%{...}" in a script's output as a formatting tag, some of
// which run commands on a click: a value never forms one.
std::string PolybarEscaped(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '{')
            out += ' ';
    }
    return out;
}

} // namespace

// One run (interval=...): the full text, the short text, and the colour of
// the worst status when there is one. A persistent block (interval=persist
// with format=json) reads each line as one JSON object, so every round of
// a running host carries its colour too.
std::string RenderI3blocks(const RenderContext &context) {
    std::string full;
    for (const InstanceView *view : context.views)
        full += (full.empty() ? "" : " | ") + FullText(*view, context, Unescaped);
    std::string shortText = JoinedShortTexts(context, Unescaped, true);
    std::string color = StatusColor(WorstStatus(context.views), context.settings.display);
    if (!context.settings.once) {
        OrderedJson block = {{"full_text", full}, {"short_text", shortText}};
        if (!color.empty())
            block["color"] = color;
        return JsonLine(block);
    }
    std::string out = full + '\n' + shortText + '\n';
    if (!color.empty())
        out += color + '\n';
    return out;
}

// Every instance's part in the colour of its status.
std::string RenderPolybar(const RenderContext &context) {
    std::string out;
    for (const InstanceView *view : context.views) {
        std::string part = ShortText(*view, context, PolybarEscaped, true);
        std::string color = StatusColor(StatusOf(*view), context.settings.display);
        if (!color.empty())
            part = "%{F" + color + "}" + part + "%{F-}";
        out += (out.empty() ? "" : " | ") + part;
    }
    return out + '\n';
}
