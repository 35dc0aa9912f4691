// What the formats share: the round being rendered, the short text of an
// instance with its status, colours, and one renderer per format.
#pragma once

#include <string>
#include <vector>

#include "output.h"

struct RenderContext {
    const std::vector<const InstanceView *> &views;
    std::time_t now;
    const OutputSettings &settings;
};

// Makes a text from outside safe inside a format's markup; the identity
// where the format has none.
using Escape = std::string (*)(const std::string &text);
std::string Unescaped(const std::string &text);

// The short text of an instance: its template (--template, else the
// instance's own, else the module's) expanded with escaped values, or its
// first values; an error without fields shows the error, stale fields
// carry their age and the error. With named, a status other than ok puts
// the instance's name first ("broken: Connection refused"). On one line.
std::string ShortText(const InstanceView &view, const RenderContext &context, Escape escape, bool named);

// "name: short text", the long form of one instance (i3bar's full_text).
std::string FullText(const InstanceView &view, const RenderContext &context, Escape escape);

// The instances' short texts joined by " | " (named: see ShortText).
std::string JoinedShortTexts(const RenderContext &context, Escape escape, bool named);

// The stale mark: " (stale, 10 min: Connection refused)", translated.
std::string StaleMark(const InstanceView &view, std::time_t now);

Status WorstStatus(const std::vector<const InstanceView *> &views);

// The [display] colour of a status, "#rrggbb"; empty for none (ok without
// color-ok, and waiting).
std::string StatusColor(Status status, const DisplayConfig &display);

// The colour and the waybar class of the first color-when and class-when
// rule of the instance that holds; empty for none, and for an instance
// that is not ok (its status has a colour of its own).
std::string ValueColor(const InstanceView &view, const OutputSettings &settings);
std::string ValueClass(const InstanceView &view, const OutputSettings &settings);

// What an instance is coloured in: its value colour, else its status's.
std::string InstanceColor(const InstanceView &view, const OutputSettings &settings);

// The output of one round (what follows a header), ending in a line feed.
std::string RenderText(const RenderContext &context);
std::string RenderJson(const RenderContext &context);
std::string RenderWaybar(const RenderContext &context);
std::string I3barHeader();
std::string RenderI3bar(const RenderContext &context, bool first);
std::string RenderI3blocks(const RenderContext &context);
std::string RenderPolybar(const RenderContext &context);
