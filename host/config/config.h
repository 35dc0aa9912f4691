// The configuration file: [display], [network] and one section per
// instance. The user's file is only ever read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "field_rule.h"

struct Setting {
    std::string key;
    std::string value;
    std::string origin; // "FILE:LINE", or CommandLineOrigin()
};

constexpr unsigned kDefaultStandinAfter = 600; // seconds

struct InstanceConfig {
    std::string name;   // the section name
    std::string module; // a module name, or a path (relative to the file's folder)
    std::string origin; // "FILE:LINE" of the section, for messages
    std::string moduleOrigin; // "FILE:LINE" of the module key
    std::vector<Setting> settings; // in file order
    std::string tmpl; // template =: the instance's short text; empty: the module's
    std::string tmplAlt; // template-alt =: the short text a toggle switches to; empty: none
    std::vector<ValueRule> colorRules; // color-when =, in file order: the first that holds gives the colour
    std::vector<ValueRule> classRules; // class-when =: waybar's class the same way
    std::string notifyWhen; // notify-when =: a rule FIELD OP NUMBER (crossing_rule.h); empty: none
    std::string standin;        // standin =: the instance shown in this one's place; empty: none
    std::string standinOrigin;  // "FILE:LINE" of the standin key
    unsigned standinAfter = kDefaultStandinAfter; // standin-after =: seconds of staleness before it shows
    bool hidden = false;        // runs only as another's stand-in: not shown on its own
    std::string templateOrigin; // "FILE:LINE" of the template key
};

enum class IconSet { Unicode, Nerd, None }; // what {icon} gives

struct DisplayConfig {
    bool celsius = true;
    bool suffixGiven = false;
    std::string suffix; // at most kMaxSuffix bytes
    // The colours of an instance's status, "#rrggbb"; empty: the bar's own.
    std::string colorOk;
    std::string colorStale = "#e5c07b";
    std::string colorError = "#ff6b6b";
    std::string colorAlert = "#ff6b6b"; // a severe or extreme warning in force
    unsigned tooltipLines = 40; // lines of a tooltip, 1 to kMaxTooltipLines (sixcast's five steps: 38)
    IconSet icons = IconSet::Unicode;
    // The units of speeds and pressures for every instance whose module
    // reads "wind" and "pressure" and that sets none; empty: the module's
    // own choice for the scale of units.
    std::string wind;
    std::string pressure;
    bool notifyAlerts = false; // notify = alert: each warning that comes into force
    bool notifyErrors = false; // notify = error: an instance that fails, and recovers
};

struct NetworkConfig {
    bool proxyGiven = false;
    std::string proxy;   // empty: the environment's variables
    uint32_t connectMs = 0; // 0: the library's default
    uint32_t stallMs = 0;
    uint32_t deadlineMs = 0; // longest time one download may take
    uint32_t shareSeconds = 300; // a reply is shared for this long when its server says nothing; 0: never
};

struct HostConfig {
    DisplayConfig display;
    NetworkConfig network;
    std::vector<InstanceConfig> instances;
};

constexpr std::size_t kMaxSuffix = 3; // bytes of the unit suffix, without the terminator
constexpr unsigned kMaxTooltipLines = 1000;

// Reads path into *config. False with one message "FILE:LINE: ..." in
// *error; a key that a known module does not read adds a warning.
bool ReadConfig(const std::string &path, HostConfig *config, std::string *error,
                std::vector<std::string> *warnings);

// The sections as "infohost settings" prints them, ready to paste: the
// values in effect, each key the section has.
std::string DisplaySectionText(const DisplayConfig &display);
std::string NetworkSectionText(const NetworkConfig &network);

// The HTTP client's own time-outs when the file gives none (ecshttp.h).
constexpr uint32_t kDefaultConnectSeconds = 30;
constexpr uint32_t kDefaultStallSeconds = 60;
constexpr uint32_t kDefaultDeadlineSeconds = 120;
constexpr uint32_t kMaxShareSeconds = 86400;

// Where a setting of the command line comes from, as messages name it
// ("command line" in the user's language).
std::string CommandLineOrigin();

// $XDG_CONFIG_HOME/infohost/config.ini, else ~/.config/infohost/config.ini.
std::string DefaultConfigPath();

// Instance (section) names compare regardless of ASCII case, as keys do.
bool SameInstanceName(const std::string &a, const std::string &b);

// The checks the file and the command line share. False with the reason.
bool ParseUnits(const std::string &value, bool *celsius, std::string *error);
bool ParseSuffix(const std::string &value, std::string *suffix, std::string *error);
