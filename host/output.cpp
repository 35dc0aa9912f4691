/*
 * Turns instance views into output text: it derives a status from whether a view has fields and an
 * error, builds the short text from that status, and passes a whole round to the renderer of the
 * chosen format. The views are only read. The one state kept between rounds is OutputStream's
 * started_, which separates the first round from the later ones.
 */
#include "output.h"

#include "sanitize.h"
#include "translation.h"

namespace {

// The pointer leads into fields and is good only while they are unchanged.
const std::string *FirstValue(const Fields &fields, std::string_view key) {
    for (const auto &[k, v] : fields) {
        if (k == key)
            return &v;
    }
    return nullptr;
}

// Copies the template and replaces each "{Key}": with T = 5, "{T} C" gives "5 C". A "{" that is
// never closed is copied as it stands. Inserted values are not scanned again, so braces in them
// stay plain text.
std::string Expand(const std::string &tmpl, const Fields &fields) {
    std::string out;
    for (std::size_t i = 0; i < tmpl.size();) {
        std::size_t close = tmpl[i] == '{' ? tmpl.find('}', i + 1) : std::string::npos;
        if (close == std::string::npos) {
            out += tmpl[i++];
            continue;
        }
        std::string key = tmpl.substr(i + 1, close - i - 1);
        if (key != "-") {
            if (const std::string *value = FirstValue(fields, key))
                out += *value;
        }
        i = close + 1;
    }
    return out;
}

// Without any template: the first three values that are not separators.
std::string FirstValues(const Fields &fields) {
    std::string out;
    int taken = 0;
    for (const auto &[key, value] : fields) {
        // Separators do not use up one of the three places, but an empty value does.
        if (key == "-" || taken == 3)
            continue;
        out += (taken++ > 0 ? " " : "") + value;
    }
    return out;
}

} // namespace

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

Status StatusOf(const InstanceView &view) {
    if (view.fields.empty())
        return view.error.empty() ? Status::Waiting : Status::Error;
    return view.error.empty() ? Status::Ok : Status::Stale;
}

const char *StatusName(Status status) {
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::Waiting:
        return "waiting";
    case Status::Stale:
        return "stale";
    default:
        return "error";
    }
}

// Seconds are cut to whole minutes, and the two largest units are shown: 7800 s are 130 min, "2 h
// 10 min"; 273600 s are 76 h, "3 d 4 h". A fetch time ahead of now counts as 0 min.
std::string AgeText(std::time_t fetched, std::time_t now) {
    long long minutes = now > fetched ? static_cast<long long>(now - fetched) / 60 : 0;
    if (minutes < 60)
        return std::to_string(minutes) + " min";
    long long hours = minutes / 60;
    if (hours < 24)
        return std::to_string(hours) + " h " + std::to_string(minutes % 60) + " min";
    return std::to_string(hours / 24) + " d " + std::to_string(hours % 24) + " h";
}

std::string ErrorText(const InstanceView &view) {
    return view.error.empty() ? HostText("waiting for the first download") : view.error;
}

std::string ShortText(const InstanceView &view, const std::string &tmpl, std::time_t now) {
    std::string text;
    switch (StatusOf(view)) {
    case Status::Waiting:
    case Status::Error:
        text = ErrorText(view);
        break;
    case Status::Stale:
    case Status::Ok: {
        // The caller's template comes before the module's own; with both empty, the first values
        // are shown.
        const std::string &chosen = !tmpl.empty() ? tmpl : view.shortTemplate;
        text = chosen.empty() ? FirstValues(view.fields) : Expand(chosen, view.fields);
        if (StatusOf(view) == Status::Stale)
            text += " (stale, " + AgeText(view.fetched, now) + ": " + view.error + ")";
        break;
    }
    }
    // Cleaned once at the end, so template text, field values and error texts all pass through it.
    return CleanText(text, Controls::ToSpace);
}

std::string OutputStream::round(const std::vector<const InstanceView *> &views, std::time_t now) {
    // The context holds references to views and tmpl_, so it must not outlive this call.
    RenderContext context{views, now, tmpl_, once_};
    switch (format_) {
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
        std::string out = started_ ? "" : I3barHeader();
        // started_ is set only after this call, which needs the old value to know the first round,
        // just as the header does.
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
