// What infohost shows: one view per instance, rendered in the format a
// terminal or a status bar wants. Every value goes through CleanText.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class Format { Text, Json, Waybar, I3bar, I3blocks, Polybar };

// False for a name that is none of text, json, waybar, i3bar, i3blocks, polybar.
bool ParseFormat(std::string_view name, Format *format);

using Fields = std::vector<std::pair<std::string, std::string>>;

// One instance as the last rounds left it.
struct InstanceView {
    std::string name;   // the config section
    std::string module; // the module's name
    Fields fields;      // the last good fields, kept through failed downloads
    std::time_t fetched = 0; // when fields arrived; 0: never
    std::string error;  // the last download's failure, empty when it went well
    std::string shortTemplate; // the module's default short text, may be empty
};

// Ordered from best to worst.
enum class Status { Ok, Waiting, Stale, Error };
// Ok: fields and no error; Waiting: neither fields nor an error yet (no
// download has finished); Stale: an error beside older fields; Error: an
// error and no fields.
Status StatusOf(const InstanceView &view);
const char *StatusName(Status status); // "ok", "waiting", "stale", "error"

// "5 min", "2 h 10 min", "3 d 4 h": how old the fields are at now.
std::string AgeText(std::time_t fetched, std::time_t now);

// The short text of an instance: tmpl (or the module's own, else the first
// values) with "{Key}" replaced by the first value of Key ("{-}" and missing
// keys give nothing); an error without fields shows the error, stale
// fields carry their age and the error. Clean, on one line.
std::string ShortText(const InstanceView &view, const std::string &tmpl, std::time_t now);

// The text an error shows as (the waiting text when there is none yet).
std::string ErrorText(const InstanceView &view);

struct RenderContext {
    const std::vector<const InstanceView *> &views;
    std::time_t now;
    const std::string &tmpl; // --template, may be empty
    bool once;               // a single round (i3blocks prints its short text then)
};

// The output of one round (what follows a header), ending in a line feed.
std::string RenderText(const RenderContext &context);
std::string RenderJson(const RenderContext &context);
std::string RenderWaybar(const RenderContext &context);
std::string I3barHeader();
std::string RenderI3bar(const RenderContext &context, bool first);
std::string RenderI3blocks(const RenderContext &context);
std::string RenderPolybar(const RenderContext &context);

// Renders the rounds of one run in one format; keeps what a stream format
// needs between rounds (the i3bar header and array).
class OutputStream {
  public:
    OutputStream(Format format, std::string tmpl, bool once)
        : format_(format), tmpl_(std::move(tmpl)), once_(once) {}
    std::string round(const std::vector<const InstanceView *> &views, std::time_t now);

  private:
    Format format_;
    std::string tmpl_;
    bool once_;
    bool started_ = false;
};
