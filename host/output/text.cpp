// text: a heading per instance, then its fields under aligned labels.
#include <cstdio>

#include "host_words.h"
#include "render.h"
#include "sanitize.h"
#include "translation.h"

// Gathers an instance's status lines and fields first and prints them afterwards, because the
// label column needs the widest label of them all. A blank line separates instances; no views give
// an empty text.
std::string RenderText(const RenderContext &context) {
    std::string out;
    for (const InstanceView *view : context.views) {
        if (!out.empty())
            out += '\n';
        std::string heading = view->name == view->module ? view->name : view->name + " (" + view->module + ")";
        out += CleanText(heading, Controls::ToSpace) + '\n';
        Fields lines;
        Status status = StatusOf(*view);
        if (status == Status::Waiting)
            lines.emplace_back(HostText("status"), ErrorText(*view));
        else if (!Fresh(status))
            lines.emplace_back(HostText("error"), ErrorText(*view));
        auto hint = context.settings.routeHints.find(view->module);
        // The error is judged by the part before its first ": ", or as a whole when it has none.
        // The hint appears only for a connection failure of a module that has one.
        if (status != Status::Ok && status != Status::Waiting && hint != context.settings.routeHints.end() &&
            IsConnectionError(view->error.substr(0, view->error.find(": "))))
            lines.emplace_back(HostText("note"), hint->second);
        if (status == Status::Stale) {
            // snprintf cuts a translation that is too long for the buffer instead of writing past
            // it.
            char stale[160];
            std::snprintf(stale, sizeof stale, HostText("the values below are %s old"),
                          AgeText(view->fetched, context.now).c_str());
            lines.emplace_back(HostText("stale"), stale);
        }
        // The separator key is kept as it is, so the printing loop can recognise it.
        for (const auto &[key, value] : view->fields)
            lines.emplace_back(key == "-" ? key : ShownLabel(key), value);

        std::vector<std::pair<std::string, std::string>> clean;
        std::size_t width = 0;
        for (const auto &[key, value] : lines) {
            // Cleaning comes before measuring, so the width is that of the labels as printed.
            // Separators do not count towards it.
            clean.emplace_back(CleanText(key, Controls::ToSpace), CleanText(value, Controls::ToSpace));
            if (clean.back().first != "-")
                width = std::max(width, DisplayLength(clean.back().first));
        }
        for (const auto &[key, value] : clean) {
            if (key == "-") { // the separator between the records of one document
                out += "  --\n";
                continue;
            }
            // With "Temperature" (11) as the widest label, "Wind" (4) gets 8 blanks after its
            // colon and the values line up. Display length is used because bytes and columns
            // differ outside ASCII.
            std::string line = "  " + key + ":" + std::string(width - DisplayLength(key) + 1, ' ') + value;
            // The colon is never a blank, so the search always finds a character to keep.
            line.erase(line.find_last_not_of(' ') + 1); // no blank at the end, also of an empty value
            out += line + '\n';
        }
    }
    return out;
}
