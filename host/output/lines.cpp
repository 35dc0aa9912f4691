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
// the worst status when there is one (else of the first value rule that
// holds). A persistent block (interval=persist with format=json) reads each
// line as one JSON object, so every round of a running host carries its
// colour too.
std::string RenderI3blocks(const RenderContext &context) {
    std::string full;
    for (const InstanceView *view : context.views)
        full += (full.empty() ? "" : " | ") + FullText(*view, context, Unescaped);
    std::string shortText = JoinedShortTexts(context, Unescaped, true);
    Status worst = WorstStatus(context.views);
    std::string color = StatusColor(worst, context.settings.display);
    for (const InstanceView *view : context.views) {
        if (worst == Status::Ok && !ValueColor(*view, context.settings).empty()) {
            color = ValueColor(*view, context.settings); // the first instance's rule that holds
            break;
        }
    }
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

// Every instance's part in the colour of its value or its status.
std::string RenderPolybar(const RenderContext &context) {
    std::string out;
    for (const InstanceView *view : context.views) {
        std::string part = ShortText(*view, context, PolybarEscaped, true);
        std::string color = InstanceColor(*view, context.settings);
        if (!color.empty())
            part = "%{F" + color + "}" + part + "%{F-}";
        out += (out.empty() ? "" : " | ") + part;
    }
    return out + '\n';
}
