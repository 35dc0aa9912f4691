// The JSON formats: json (one object per instance and line), waybar (one
// object per round) and i3bar (a header, then an endless array of block
// arrays).
#include <nlohmann/json.hpp>

#include "output.h"
#include "sanitize.h"

namespace {

using json = nlohmann::ordered_json; // keys in the order written

// One line of JSON. The encoder escapes C0 controls but leaves DEL and the
// C1 controls raw; those bytes can only stand inside strings here, so they
// are escaped after the dump.
std::string JsonLine(const json &value) {
    // Invalid UTF-8 is replaced instead of making dump throw, so one bad value cannot lose the
    // whole line.
    std::string dumped = value.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string out;
    out.reserve(dumped.size());
    static const char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(dumped[i]);
        unsigned code = 0;
        if (c == 0x7F) {
            code = 0x7F;
        } else if (c == 0xC2 && i + 1 < dumped.size() && static_cast<unsigned char>(dumped[i + 1]) < 0xA0 &&
                   static_cast<unsigned char>(dumped[i + 1]) >= 0x80) {
            code = static_cast<unsigned char>(dumped[++i]);
        } else {
            out += dumped[i];
            continue;
        }
        out += "\\u00";
        out += kHex[code >> 4];
        out += kHex[code & 15];
    }
    return out + '\n';
}

// Control characters may stay in these values because JsonLine escapes them, so a reader of the
// JSON gets them back.
std::string Utf8(const std::string &text) { return CleanText(text, Controls::Keep); }
std::string OneLine(const std::string &text) { return CleanText(text, Controls::ToSpace); }

// Local time with its offset from UTC.
std::string IsoTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[40];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string iso(text, length);
    // strftime returns 0 when the text does not fit, and then there is no offset to split.
    // Otherwise "+0300" gets its colon before the last two digits and becomes "+03:00".
    if (length >= 5) // +hhmm as +hh:mm
        iso.insert(iso.size() - 2, ":");
    return iso;
}

// Goes through the input once, so the ampersands it writes are not escaped again: "a<b" becomes
// "a&lt;b". Applying it twice to a text would show the entities themselves.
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

// The whole instance on lines, for a tooltip.
std::string Listing(const InstanceView &view, std::time_t now) {
    // Builds plain text; RenderWaybar escapes the finished tooltip.
    std::string out = OneLine(view.name);
    Status status = StatusOf(view);
    if (status != Status::Ok)
        out += ": " + OneLine(ErrorText(view));
    if (status == Status::Stale)
        out += " (stale, " + AgeText(view.fetched, now) + ")";
    for (const auto &[key, value] : view.fields) {
        // Separators are dropped, so the steps follow each other without a gap.
        if (key != "-")
            out += "\n  " + OneLine(key) + ": " + OneLine(value);
    }
    return out;
}

// Relies on Status being declared from best to worst, since std::max compares the enumerators by
// value. No views count as Ok.
Status Worst(const std::vector<const InstanceView *> &views) {
    Status worst = Status::Ok;
    for (const InstanceView *view : views)
        worst = std::max(worst, StatusOf(*view));
    return worst;
}

} // namespace

std::string RenderJson(const RenderContext &context) {
    std::string out;
    for (const InstanceView *view : context.views) {
        // Pairs in an array, not an object: the order, repeated labels and the "-" separators
        // between steps all survive, where object keys would have to be unique.
        json fields = json::array();
        for (const auto &[key, value] : view->fields)
            fields.push_back(json::array({Utf8(key), Utf8(value)}));
        Status status = StatusOf(*view);
        // The keys are present on every line, with null where there is nothing to tell, such as
        // the time of an instance that has never fetched. For a stale one, "stale" is its age in
        // seconds: fetched at 1000 and shown at 1600 gives 600.
        json line = {
            {"instance", Utf8(view->name)},
            {"module", Utf8(view->module)},
            {"time", view->fetched != 0 ? json(IsoTime(view->fetched)) : json(nullptr)},
            {"status", StatusName(status)},
            {"fields", fields},
            {"error", status != Status::Ok ? json(Utf8(ErrorText(*view))) : json(nullptr)},
            {"stale", status == Status::Stale ? json(static_cast<long long>(context.now - view->fetched))
                                              : json(nullptr)},
        };
        out += JsonLine(line);
    }
    return out;
}

std::string RenderWaybar(const RenderContext &context) {
    std::string text, tooltip;
    for (const InstanceView *view : context.views) {
        text += (text.empty() ? "" : " | ") + ShortText(*view, context.tmpl, context.now);
        tooltip += (tooltip.empty() ? "" : "\n") + Listing(*view, context.now);
    }
    // Both texts are put together plain and escaped here once, as a whole, so markup characters
    // from any part show literally.
    json line = {
        {"text", PangoEscaped(text)},
        {"tooltip", PangoEscaped(tooltip)},
        {"class", StatusName(Worst(context.views))},
    };
    return JsonLine(line);
}

// Must be printed once, before the first round. The "[" opens an array that is never closed, as
// the i3bar protocol expects of a running stream.
std::string I3barHeader() { return JsonLine(json{{"version", 1}}) + "[\n"; }

// Pass true for first only in the round right after the header.
std::string RenderI3bar(const RenderContext &context, bool first) {
    json blocks = json::array();
    for (const InstanceView *view : context.views) {
        std::string shortText = ShortText(*view, context.tmpl, context.now);
        json block = {
            {"name", "infohost"},
            {"instance", Utf8(view->name)},
            {"full_text", OneLine(view->name) + ": " + shortText},
            {"short_text", shortText},
        };
        // Only an error without any values is urgent; a stale instance still has something to
        // show.
        if (StatusOf(*view) == Status::Error)
            block["urgent"] = true;
        blocks.push_back(block);
    }
    // Later rounds begin with the comma that separates them from the one before, which keeps the
    // endless array valid at each step. Without views the round is an empty array.
    return (first ? "" : ",") + JsonLine(blocks);
}
