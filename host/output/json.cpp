// json: one object per instance and line, with every field and the whole
// error, for scripts.
#include "json_line.h"
#include "render.h"
#include "sanitize.h"

namespace {

std::string Utf8(const std::string &text) { return CleanText(text, Controls::Keep); }

std::string IsoTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[40];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    if (length < 5)
        return std::string(text, length);
    // +hhmm as +hh:mm
    return std::string(text, length - 2) + ":" + std::string(text + length - 2, 2);
}

// A clock set back shows fields from the future: they are 0 s old then.
long long StaleSeconds(const InstanceView &view, std::time_t now) {
    return now > view.fetched ? static_cast<long long>(now - view.fetched) : 0;
}

} // namespace

std::string RenderJson(const RenderContext &context) {
    std::string out;
    for (const InstanceView *view : context.views) {
        OrderedJson fields = OrderedJson::array();
        for (const auto &[key, value] : view->fields)
            fields.push_back(OrderedJson::array({Utf8(key), Utf8(value)}));
        Status status = StatusOf(*view);
        OrderedJson line = {
            {"instance", Utf8(view->name)},
            {"module", Utf8(view->module)},
            {"time", view->fetched != 0 ? OrderedJson(IsoTime(view->fetched)) : OrderedJson(nullptr)},
            {"status", StatusName(status)},
            {"fields", fields},
            {"error", !Fresh(status) ? OrderedJson(Utf8(ErrorText(*view))) : OrderedJson(nullptr)},
            {"stale", status == Status::Stale ? OrderedJson(StaleSeconds(*view, context.now)) : OrderedJson(nullptr)},
        };
        out += JsonLine(line);
    }
    return out;
}
