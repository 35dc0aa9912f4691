// i3bar's protocol (i3bar, swaybar): a header asking for click events,
// then an endless array of block arrays, one block per instance. Blocks
// are plain text ("markup": "none"), so nothing needs escaping.
#include "json_line.h"
#include "render.h"
#include "sanitize.h"

std::string I3barHeader() { return JsonLine(OrderedJson{{"version", 1}, {"click_events", true}}) + "[\n"; }

std::string RenderI3bar(const RenderContext &context, bool first) {
    OrderedJson blocks = OrderedJson::array();
    for (const InstanceView *view : context.views) {
        Status status = StatusOf(*view);
        OrderedJson block = {
            {"name", "infohost"},
            {"instance", CleanText(view->name, Controls::Keep)},
            {"full_text", FullText(*view, context, Unescaped)},
            {"short_text", ShortText(*view, context, Unescaped, false)},
        };
        std::string color = InstanceColor(*view, context.settings);
        if (!color.empty())
            block["color"] = color;
        if (status == Status::Error || status == Status::Alert)
            block["urgent"] = true;
        block["separator"] = true;
        block["markup"] = "none";
        blocks.push_back(block);
    }
    return (first ? "" : ",") + JsonLine(blocks);
}
