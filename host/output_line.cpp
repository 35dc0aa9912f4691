// The line formats of i3blocks and polybar.
#include "output.h"

namespace {

std::string Joined(const RenderContext &context, bool named) {
    std::string out;
    for (const InstanceView *view : context.views) {
        if (!out.empty())
            out += " | ";
        if (named)
            out += view->name + ": ";
        out += ShortText(*view, context.tmpl, context.now);
    }
    return out;
}

} // namespace

// One run (interval=...): the full text, then the short text. A persistent
// block (interval=persist) takes every line as a new full text, so rounds of
// a running host print the full text alone.
std::string RenderI3blocks(const RenderContext &context) {
    std::string out = Joined(context, true) + '\n';
    if (context.once)
        out += Joined(context, false) + '\n';
    return out;
}

// polybar reads "%{...}" in a script's output as a formatting tag, some of
// which run commands on a click: a value never forms one.
std::string RenderPolybar(const RenderContext &context) {
    std::string line = Joined(context, false);
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        out += line[i];
        if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '{')
            out += ' ';
    }
    return out + '\n';
}
