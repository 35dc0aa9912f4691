// waybar: one object per round for a custom module with "return-type":
// "json". Its text and tooltip are Pango markup: values are escaped, a
// template's own markup is not. The class list holds the worst status,
// NAME-STATUS of every instance that is not ok and the class of every
// class-when rule that holds, for style.css; alt is the worst status, for
// format-icons. A color-when rule that holds colours its instance's part
// (a Pango span).
#include <algorithm>

#include "json_line.h"
#include "render.h"
#include "tooltip.h"

namespace {

std::string PangoEscaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string RenderWaybar(const RenderContext &context) {
    Status worst = WorstStatus(context.views);
    OrderedJson classes = OrderedJson::array({StatusName(worst)});
    std::string text;
    for (const InstanceView *view : context.views) {
        Status status = StatusOf(*view);
        if (status != Status::Ok)
            classes.push_back(view->name + "-" + StatusName(status)); // section names are plain ASCII
        std::string byValue = ValueClass(*view, context.settings); // checked as a class name
        if (!byValue.empty() && std::find(classes.begin(), classes.end(), byValue) == classes.end())
            classes.push_back(byValue);
        std::string part = ShortText(*view, context, PangoEscaped, true);
        std::string color = ValueColor(*view, context.settings); // #rrggbb, checked
        if (!color.empty())
            part = "<span foreground=\"" + color + "\">" + part + "</span>";
        text += (text.empty() ? "" : " | ") + part;
    }
    OrderedJson line = {
        {"text", text},
        {"alt", StatusName(worst)},
        {"tooltip", PangoEscaped(Tooltip(context.views, context.now, context.settings.display.tooltipLines))},
        {"class", classes},
    };
    return JsonLine(line);
}
