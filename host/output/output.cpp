/*
 * Derives what the renderers need from an instance's fields and error, and produces the output of
 * each round. A round first computes the views to show, then wraps pointers to them with the time
 * and the settings in a context, and passes that to the renderer of the chosen format. Status is
 * worked out afresh from a view whenever it is asked for, and colours and classes follow from it.
 * The stream remembers only whether it has started, which the text and i3bar formats need to
 * separate their rounds.
 */
#include "output.h"

#include <algorithm>
#include <cstdio>

#include "host_words.h"
#include "render.h"
#include "standin_view.h"
#include "translation.h"

// Names match exactly, in lower case. For an unknown name the result is false and *format keeps
// its old value.
bool ParseFormat(std::string_view name, Format *format) {
    static const std::pair<std::string_view, Format> kNames[] = {
        {"text", Format::Text},   {"json", Format::Json},         {"waybar", Format::Waybar},
        {"i3bar", Format::I3bar}, {"i3blocks", Format::I3blocks}, {"polybar", Format::Polybar},
    };
    for (const auto &[n, f] : kNames) {
        if (n == name) {
            *format = f;
            return true;
        }
    }
    return false;
}

bool HoldsSevereWarning(const Fields &fields) {
    for (const auto &[key, value] : fields) {
        if (key != "Severity")
            continue;
        // The value may have been translated, so it is turned back before being compared with the
        // English words.
        std::string severity = UntranslatedText(value);
        if (severity == "severe" || severity == "extreme")
            return true;
    }
    return false;
}

// Fields and error together decide: neither is Waiting, an error alone is Error, and both are
// Stale. Stale is tested before the warning, so an old severe warning whose refresh failed is
// Stale, not Alert.
Status StatusOf(const InstanceView &view) {
    if (view.fields.empty())
        return view.error.empty() ? Status::Waiting : Status::Error;
    if (!view.error.empty())
        return Status::Stale;
    return HoldsSevereWarning(view.fields) ? Status::Alert : Status::Ok;
}

const char *StatusName(Status status) {
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::Waiting:
        return "waiting";
    case Status::Stale:
        return "stale";
    case Status::Alert:
        return "alert";
    default:
        return "error";
    }
}

std::string AgeText(std::time_t fetched, std::time_t now) {
    // A fetch time in the future counts as 0 minutes. Remainders are dropped: 5400 s is 90 minutes
    // and shows as 1 h 30 min, and 26 hours show as 1 d 2 h.
    long long minutes = now > fetched ? static_cast<long long>(now - fetched) / 60 : 0;
    long long hours = minutes / 60;
    char text[80];
    if (minutes < 60)
        std::snprintf(text, sizeof text, HostText("%lld min"), minutes);
    else if (hours < 24)
        std::snprintf(text, sizeof text, HostText("%lld h %lld min"), hours, minutes % 60);
    else
        std::snprintf(text, sizeof text, HostText("%lld d %lld h"), hours / 24, hours % 24);
    return text;
}

std::string ErrorText(const InstanceView &view) {
    if (view.error.empty())
        return HostText("waiting for the first download");
    if (view.via.empty())
        return ShownError(view.error);
    std::string text = HostText("via %s: %s");
    std::size_t first = text.find("%s");
    std::size_t second = first == std::string::npos ? std::string::npos : text.find("%s", first + 2);
    if (second == std::string::npos)
        return view.via + ": " + ShownError(view.error); // a catalog that lost the places
    // With the untranslated "via %s: %s" the places are at 4 and 8, so the pieces kept are "via ",
    // the two characters ": " and an empty tail. The first place takes the via name and the second
    // the error, so a translation has to keep that order.
    return text.substr(0, first) + view.via + text.substr(first + 2, second - first - 2) + ShownError(view.error) +
           text.substr(second + 2);
}

// std::max compares the enumerators, so the order in which Status declares them is their order of
// gravity. An empty list gives Ok.
Status WorstStatus(const std::vector<const InstanceView *> &views) {
    Status worst = Status::Ok;
    for (const InstanceView *view : views)
        worst = std::max(worst, StatusOf(*view));
    return worst;
}

std::string StatusColor(Status status, const DisplayConfig &display) {
    switch (status) {
    case Status::Ok:
        return display.colorOk;
    case Status::Stale:
        return display.colorStale;
    case Status::Error:
        return display.colorError;
    case Status::Alert:
        return display.colorAlert;
    default:
        return {}; // waiting is no fault: the bar's own colour
    }
}

namespace {

// Rules belong to one instance by name; without an entry the result is empty, the same as when no
// rule holds.
std::string Holding(const std::map<std::string, std::vector<ValueRule>> &rules, const InstanceView &view) {
    auto own = rules.find(view.name);
    return own != rules.end() ? FirstHolding(own->second, view.fields) : std::string();
}

} // namespace

// Value rules apply only to an Ok instance, so they cannot cover up the colour of a stale, failed
// or alerting one.
std::string ValueColor(const InstanceView &view, const OutputSettings &settings) {
    return StatusOf(view) == Status::Ok ? Holding(settings.colorRules, view) : std::string();
}

std::string ValueClass(const InstanceView &view, const OutputSettings &settings) {
    return StatusOf(view) == Status::Ok ? Holding(settings.classRules, view) : std::string();
}

std::string InstanceColor(const InstanceView &view, const OutputSettings &settings) {
    std::string byValue = ValueColor(view, settings);
    // For any status but Ok the value colour is empty, so the status colour is used.
    return !byValue.empty() ? byValue : StatusColor(StatusOf(view), settings.display);
}

OutputSettings OutputSettingsFor(Format format, const std::string &tmpl, bool once, const HostConfig &config) {
    OutputSettings settings;
    settings.format = format;
    settings.tmpl = tmpl;
    settings.once = once;
    settings.display = config.display;
    // Only settings that were given get an entry. A missing name therefore means that the instance
    // has none of its own, as Holding relies on for the rules.
    for (const InstanceConfig &instance : config.instances) {
        if (!instance.tmpl.empty())
            settings.instanceTemplates[instance.name] = instance.tmpl;
        if (!instance.tmplAlt.empty())
            settings.alternateTemplates[instance.name] = instance.tmplAlt;
        if (!instance.colorRules.empty())
            settings.colorRules[instance.name] = instance.colorRules;
        if (!instance.classRules.empty())
            settings.classRules[instance.name] = instance.classRules;
        if (!instance.standin.empty())
            settings.standIns[instance.name] = StandInLink{instance.standin, instance.standinAfter};
        if (instance.hidden)
            settings.hidden.insert(instance.name);
    }
    return settings;
}

std::vector<InstanceView> OutputStream::shown(const std::vector<const InstanceView *> &views, std::time_t now) const {
    return ShownViews(views, settings_, now);
}

std::string OutputStream::round(const std::vector<const InstanceView *> &allViews, std::time_t now) {
    std::vector<InstanceView> shownViews = shown(allViews, now);
    std::vector<const InstanceView *> views;
    // The pointers lead into shownViews, which must stay alive and unchanged until the renderer
    // has returned.
    for (const InstanceView &view : shownViews)
        views.push_back(&view);
    RenderContext context{views, now, settings_};
    switch (settings_.format) {
    case Format::Text: {
        std::string out = started_ ? "\n" : ""; // rounds of a terminal apart
        started_ = true;
        return out + RenderText(context);
    }
    case Format::Json:
        return RenderJson(context);
    case Format::Waybar:
        return RenderWaybar(context);
    case Format::I3bar: {
        // The header goes out once, before the first array. RenderI3bar puts a comma before every
        // later one, so it has to see started_ before it is set below.
        std::string out = started_ ? "" : I3barHeader();
        out += RenderI3bar(context, !started_);
        started_ = true;
        return out;
    }
    case Format::I3blocks:
        return RenderI3blocks(context);
    case Format::Polybar:
        return RenderPolybar(context);
    }
    return {};
}
