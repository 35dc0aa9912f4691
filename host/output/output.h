// What infohost shows: one view per instance, rendered in the format a
// terminal or a status bar wants. Every value goes through CleanText.
#pragma once

#include <ctime>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config.h"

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
    bool alternate = false; // a toggle switched its short text to its template-alt
    std::string via;    // the stand-in whose fields these are; empty: the instance's own
    bool refreshing = false; // a refresh was asked for (a click) and is not done yet
    bool operator==(const InstanceView &) const = default; // shows the same
};

// Ordered from best to worst.
enum class Status { Ok, Waiting, Stale, Error, Alert };
// Ok: fields and no error; Waiting: neither fields nor an error yet (no
// download has finished); Stale: an error beside older fields; Error: an
// error and no fields; Alert: fields and no error, among them a severe or
// extreme warning in force (a field "Severity" of "severe" or "extreme",
// translated or not). An alert is the worst: it is about the weather, not
// the feed, and asks for the user's eyes first.
Status StatusOf(const InstanceView &view);
const char *StatusName(Status status); // "ok", "waiting", "stale", "error", "alert"
// Ok and Alert: the last download went well (no error text to show).
inline bool Fresh(Status status) { return status == Status::Ok || status == Status::Alert; }
// True when fields hold a warning of severity severe or extreme.
bool HoldsSevereWarning(const Fields &fields);

// "5 min", "2 h 10 min", "3 d 4 h" (in the user's language): how old the
// fields are at now.
std::string AgeText(std::time_t fetched, std::time_t now);

// The text an error shows as, in the user's language (the waiting text
// when there is none yet).
std::string ErrorText(const InstanceView &view);

// An instance's stand-in and how stale it may get before that shows.
struct StandInLink {
    std::string standin;
    unsigned afterSeconds;
};

// How a run shows its instances.
struct OutputSettings {
    Format format = Format::Text;
    std::string tmpl; // --template: wins over an instance's own; may be empty
    std::map<std::string, std::string> instanceTemplates; // template = of a config section, by name
    std::map<std::string, std::string> alternateTemplates; // template-alt =, by name
    std::map<std::string, std::vector<ValueRule>> colorRules; // color-when =, by name
    std::map<std::string, std::vector<ValueRule>> classRules; // class-when =, by name
    bool once = false; // a single round (i3blocks prints its short text then)
    DisplayConfig display; // colours, tooltip length, icons
    std::map<std::string, StandInLink> standIns; // standin = of a config section, by name
    std::set<std::string> hidden; // instances that run only as another's stand-in
    // By module: where its requests go when not to its service directly
    // (the text format shows it under a connection's failure).
    std::map<std::string, std::string> routeHints;
};

// The settings of a run from its command line and configuration.
OutputSettings OutputSettingsFor(Format format, const std::string &tmpl, bool once, const HostConfig &config);

// Renders the rounds of one run in one format; keeps what a stream format
// needs between rounds (the i3bar header and array).
class OutputStream {
  public:
    explicit OutputStream(OutputSettings settings) : settings_(std::move(settings)) {}
    std::string round(const std::vector<const InstanceView *> &views, std::time_t now);
    // The views as a round shows them: hidden stand-ins left out, stand-ins' values in place.
    std::vector<InstanceView> shown(const std::vector<const InstanceView *> &views, std::time_t now) const;

  private:
    OutputSettings settings_;
    bool started_ = false;
};
