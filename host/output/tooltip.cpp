/*
 * Lays out all instances as plain lines and joins them with line feeds. Listing appends one
 * instance's heading and fields to a shared list, and Tooltip puts blank lines between instances
 * and cuts the list at the limit. Working on whole lines lets the cut count headings, fields and
 * blank lines alike.
 */
#include "tooltip.h"

#include "host_words.h"
#include "render.h"
#include "sanitize.h"

namespace {

std::string TrimmedLine(const std::string &text) {
    std::string line = CleanText(text, Controls::ToSpace);
    std::size_t end = line.find_last_not_of(' ');
    // A text of nothing but blanks becomes empty, which Listing relies on to leave such values
    // out.
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

void Listing(const InstanceView &view, std::time_t now, std::vector<std::string> *lines) {
    Status status = StatusOf(view);
    std::string heading = view.name;
    if (status == Status::Stale)
        heading += StaleMark(view, now);
    else if (!Fresh(status))
        heading += ": " + ErrorText(view);
    lines->push_back(TrimmedLine(heading));
    // The blank line waits for the next field that has a value, so several separators in a row
    // give one blank line and trailing ones give none.
    bool stepEnded = false; // a separator since the last field shown
    for (const auto &[key, value] : view.fields) {
        if (key == "-") {
            stepEnded = true;
            continue;
        }
        std::string shown = TrimmedLine(value);
        if (shown.empty())
            continue;
        if (stepEnded)
            lines->push_back("");
        stepEnded = false;
        lines->push_back(TrimmedLine("  " + ShownLabel(key) + ": " + shown));
    }
}

} // namespace

std::string Tooltip(const std::vector<const InstanceView *> &views, std::time_t now, unsigned maxLines) {
    std::vector<std::string> lines;
    for (const InstanceView *view : views) {
        if (!lines.empty())
            lines.push_back("");
        Listing(*view, now, &lines);
    }
    // 0 means no limit. With a limit of 5, eight lines are cut to 4 and the ellipsis becomes the
    // fifth.
    if (maxLines > 0 && lines.size() > maxLines) {
        lines.resize(maxLines - 1);
        lines.push_back("\u2026");
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i > 0 ? "\n" : "") + lines[i];
    return out;
}
