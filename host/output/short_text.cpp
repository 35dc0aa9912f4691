// The short text of an instance, as every bar format shows it.
#include "render.h"
#include "sanitize.h"
#include "template.h"
#include "translation.h"

namespace {

// Without any template: the first three values that are not separators.
std::string FirstValues(const Fields &fields) {
    // Fields without any value to take give an empty text. "5 C", a separator, "wind 3" gives "5 C
    // wind 3".
    std::string out;
    int taken = 0;
    for (const auto &[key, value] : fields) {
        // A separator takes none of the three places; once three are taken, the rest are passed
        // over.
        if (key == "-" || taken == 3)
            continue;
        out += (taken++ > 0 ? " " : "") + value;
    }
    return out;
}

// Returns a reference into settings or view, so both must outlive its use.
const std::string &TemplateOf(const InstanceView &view, const OutputSettings &settings) {
    if (view.alternate) { // a click asked for the other view, over --template too
        auto alternate = settings.alternateTemplates.find(view.name);
        // Without a template-alt of its own, a switched instance falls through to the usual order
        // below.
        if (alternate != settings.alternateTemplates.end())
            return alternate->second;
    }
    if (!settings.tmpl.empty())
        return settings.tmpl;
    auto own = settings.instanceTemplates.find(view.name);
    // An entry that is present but empty still wins over the module's default, and ShortText then
    // shows the first values.
    return own != settings.instanceTemplates.end() ? own->second : view.shortTemplate;
}

std::string OneLine(const std::string &text) { return CleanText(text, Controls::ToSpace); }

} // namespace

std::string Unescaped(const std::string &text) { return text; }

std::string StaleMark(const InstanceView &view, std::time_t now) {
    return " (" + std::string(HostText("stale")) + ", " + AgeText(view.fetched, now) + ": " + ErrorText(view) + ")";
}

// A click is taken at once: the mark shows until the refresh is done.
std::string RefreshMark(const InstanceView &view) {
    return view.refreshing ? " (" + std::string(HostText("refreshing")) + ")" : std::string();
}

std::string ShortText(const InstanceView &view, const RenderContext &context, Escape escape, bool named) {
    Status status = StatusOf(view);
    std::string text = named && !Fresh(status) ? escape(OneLine(view.name) + ": ") : std::string();
    if (status == Status::Waiting || status == Status::Error)
        return text + escape(OneLine(ErrorText(view) + RefreshMark(view)));
    const std::string &tmpl = TemplateOf(view, context.settings);
    // Plain values are escaped here as a whole. ExpandTemplate escapes value by value, so its
    // result must not be escaped again, or the template's own markup would show as text.
    if (tmpl.empty())
        text += escape(OneLine(FirstValues(view.fields)));
    else
        text += ExpandTemplate(tmpl, view, context.now, context.settings.display.icons, escape);
    if (status == Status::Stale)
        text += escape(OneLine(StaleMark(view, context.now)));
    return text + escape(RefreshMark(view));
}

std::string FullText(const InstanceView &view, const RenderContext &context, Escape escape) {
    // Asks for the unnamed form because the name already stands in front.
    return escape(OneLine(view.name) + ": ") + ShortText(view, context, escape, false);
}

std::string JoinedShortTexts(const RenderContext &context, Escape escape, bool named) {
    std::string out;
    // The separator is not escaped and goes in only once out holds text.
    for (const InstanceView *view : context.views)
        out += (out.empty() ? "" : " | ") + ShortText(*view, context, escape, named);
    return out;
}
