/*
 * Turns the text of an INI file into a HostConfig and prints its [display] and [network] settings
 * back as INI text. ReadConfig drives it: ReadWholeFile loads the bytes, ReadIniText hands each
 * heading, key and fault to a Parser, and the checks that need whole sections run after that.
 * Parser writes straight into the caller's HostConfig, so after a failure the config may be partly
 * filled and is not to be used. A problem that stops the read is one message in *error, while
 * lesser ones are added to the warnings and the read goes on. Small Parse and Is helpers judge
 * single values; ParseUnits and ParseSuffix are open to other callers as well.
 */
#include "config.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include "ini_text.h"
#include "known_modules.h"
#include "module_binding.h"
#include "notify/crossing_rule.h"
#include "standin_config.h"
#include "setting_checks.h"
#include "suggestion.h"
#include "sanitize.h"
#include "translation.h"

namespace {

constexpr std::size_t kMaxConfigBytes = 64u << 20; // a larger file is not a configuration

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 0x7F have where char is signed.
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// [display] and [network] in any case, as keys compare.
bool IsSection(std::string_view name, const char *section) { return Lower(name) == section; }

bool IsInstanceName(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            return false;
    }
    return true;
}

// For text of the file that a message quotes. A name that IsInstanceName has accepted holds
// nothing to clean, which is why messages use section_ as it is.
std::string Shown(std::string_view text) { return CleanText(std::string(text), Controls::ToSpace); }

// The file's bytes, read once: a pipe, /dev/stdin and a process
// substitution cannot be read twice.
bool ReadWholeFile(const std::string &path, std::string *text, std::string *error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Kept at once, because the calls that build the message may change errno.
        int why = errno;
        *error = path + ": " + Printed(HostText("cannot open: %s"), std::strerror(why)) +
                 (why == EACCES ? HostText(" (the file is not readable for this user)") : "");
        return false;
    }
    struct stat info{};
    // open() succeeds on a directory when only reading is asked for, and the failure would come
    // from read() with a less helpful text. If fstat itself fails, the read goes ahead and reports
    // what is wrong.
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        *error = path + HostText(": is a directory, not a configuration file");
        return false;
    }
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        // A signal that arrives before any data ends read() early; that is no error, so the read
        // is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved before close(), which may set errno itself.
            int why = errno;
            close(fd);
            *error = path + ": " + Printed(HostText("cannot read the file: %s"), std::strerror(why));
            return false;
        }
        // Zero bytes mean the end of the input. An empty file therefore succeeds here with empty
        // text, and ReadConfig refuses it later for having no instance.
        if (n == 0)
            break;
        // Checked against what has arrived, not against a size from fstat, since a pipe has none
        // to give. The test comes before the append, so the text stays within the limit; exactly
        // 64 MiB still passes.
        if (text->size() + static_cast<std::size_t>(n) > kMaxConfigBytes) {
            close(fd);
            *error = path + ": " + HostText("the file is larger than 64 MiB: not a configuration");
            return false;
        }
        text->append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

// A whole number from low to high, in decimal digits only and no more of
// them than high has.
bool ParseWhole(const std::string &value, unsigned long low, unsigned long high, unsigned long *number) {
    // The length test keeps std::stoul from throwing on a huge number. Leading zeros count as
    // digits: with high = 86400, "00060" gives 60 but "000060" is refused. "99999" gets past this
    // test and fails the range test below.
    if (value.empty() || value.size() > std::to_string(high).size() ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long n = std::stoul(value);
    if (n < low || n > high)
        return false;
    *number = n;
    return true;
}

// Whole seconds, 1 to a day, as milliseconds.
bool ParseSeconds(const std::string &value, uint32_t *ms) {
    // The upper bound gives 86400 * 1000 = 86400000, which fits in 32 bits. The lower bound of 1
    // keeps the result from being 0, which in NetworkConfig stands for the default.
    unsigned long seconds = 0;
    if (!ParseWhole(value, 1, 86400, &seconds))
        return false;
    *ms = static_cast<uint32_t>(seconds) * 1000u;
    return true;
}

// The names of [display] icons, in the order of IconSet.
constexpr const char *kIconSetNames[] = {"unicode", "nerd", "none"};

// Serves only the suggestions for a mistyped key; displayKey decides what is accepted. A new key
// has to be added in both places, and the same goes for kNetworkKeys and networkKey.
const std::vector<std::string> kDisplayKeys = {"units",       "suffix",      "color-ok",      "color-stale",
                                               "color-error", "color-alert", "tooltip-lines", "icons",
                                               "wind",        "pressure",    "notify"};
const std::vector<std::string> kNetworkKeys = {"proxy", "connect-timeout", "stall-timeout", "deadline", "share"};

// Units are compared exactly, unlike keys: "km/h" is accepted and "KM/H" is not.
const std::vector<std::string> kWindUnits = {"m/s", "km/h", "mph", "kn"};
const std::vector<std::string> kPressureUnits = {"hPa", "mmHg", "inHg"};

// "alert", "error", both (apart by blanks or commas) or "none".
bool ParseNotify(const std::string &value, bool *alerts, bool *errors) {
    // The words are gathered in locals and the outputs written only on success, so a refused value
    // leaves the caller's flags as they were.
    bool a = false, e = false, none = false;
    std::size_t at = 0;
    while (at < value.size()) {
        // Skips any run of separators. "alert, error" gives a word from 0 to 5, then one from 7 to
        // the end; trailing separators find nothing more and end the loop.
        std::size_t begin = value.find_first_not_of(" \t,", at);
        if (begin == std::string::npos)
            break;
        std::size_t end = value.find_first_of(" \t,", begin);
        std::string word = Lower(value.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (word == "alert")
            a = true;
        else if (word == "error")
            e = true;
        else if (word == "none")
            none = true;
        else
            return false;
        at = end == std::string::npos ? value.size() : end;
    }
    // "none" contradicts the other words, so "none, alert" is refused. A repeated word such as
    // "alert alert" does no harm.
    if (none && (a || e))
        return false;
    // No word at all, from an empty value or one of separators only, is refused: switching
    // notifications off has to be said with "none".
    if (!none && !a && !e)
        return false;
    *alerts = a;
    *errors = e;
    return true;
}

// A class name waybar's style sheet can select: a letter, '-' or '_'
// first, then letters, digits, '-' and '_'.
bool IsClassName(const std::string &name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return false;
    }
    return true;
}

// Keys an instance may give more than once: each is one more rule.
bool IsRuleKey(const std::string &key) { return key == "color-when" || key == "class-when"; }

// [display] wind and pressure reach every instance whose module reads
// them and that sets none of its own.
void ApplyDisplayUnits(HostConfig *config) {
    // Adds the shared units as ordinary settings, as if each section had given them. With wind =
    // km/h in [display], an instance whose module reads wind gets km/h, but one that says "Wind =
    // kn" keeps kn.
    for (InstanceConfig &instance : config->instances) {
        const KnownModule *known = FindKnownModule(ModuleName(instance.module));
        // Without a known module there is no list of keys to consult, so the instance is left as
        // it is.
        if (known == nullptr)
            continue;
        for (const auto &unit : {std::pair<const char *, const std::string &>{"wind", config->display.wind},
                                 {"pressure", config->display.pressure}}) {
            const char *key = unit.first;
            if (unit.second.empty() || FindKnownKey(*known, key) == nullptr)
                continue;
            // Settings keep their keys as the user typed them, so the comparison has to disregard
            // case.
            bool own = std::any_of(instance.settings.begin(), instance.settings.end(),
                                   [key](const Setting &s) { return strcasecmp(s.key.c_str(), key) == 0; });
            if (!own)
                instance.settings.push_back({key, unit.second, "[display]"});
        }
    }
}

// "#rrggbb", as every bar takes it.
bool IsColor(const std::string &value) {
    // The length is tested first, which makes value[0] valid for an empty string too. The short
    // form "#abc" is refused.
    return value.size() == 7 && value[0] == '#' &&
           value.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
}

// Receives the events of ReadIniText and keeps the place in the file between them: a heading sets
// section_, and the keys that follow are filed under it. The config and the warnings belong to the
// caller and must outlive the parser.
class Parser : public IniEvents {
  public:
    Parser(const std::string &path, HostConfig *config, std::vector<std::string> *warnings)
        : path_(path), config_(config), warnings_(warnings) {}

    // fail() puts the file and line in front of each message, so a recorded error cannot be empty
    // and the string can double as the flag.
    bool failed() const { return !error_.empty(); }
    const std::string &error() const { return error_; }
    std::string at(int n) const { return path_ + ":" + std::to_string(n); }

    bool section(std::string_view name, int line) override {
        line_ = line;
        section_ = std::string(name);
        // These two return before the check for duplicates, so either heading may come again later
        // in the file. Their keys still may not: keysSeen_ goes by section name, and a second
        // "units" under a second [display] is refused.
        if (IsSection(name, "display") || IsSection(name, "network"))
            return true;
        if (!IsInstanceName(name))
            return fail(Printed(HostText("the section name '%s' may hold only letters, digits, '.', '-' and '_'"),
                                Shown(name).c_str()));
        // The index stored is the place the new instance is about to take, so the push_back below
        // must follow with no other in between. [Moscow] after [moscow] finds the lower-case name
        // taken.
        bool added = instanceAt_.emplace(Lower(name), config_->instances.size()).second;
        if (!added)
            return fail(Printed(HostText("[%s] appears twice (section names compare regardless of case)"),
                                section_.c_str()));
        InstanceConfig fresh;
        fresh.name = section_;
        fresh.origin = at(line);
        config_->instances.push_back(std::move(fresh));
        return true;
    }

    bool key(const IniKey &entry) override {
        line_ = entry.line;
        std::string key(entry.key), value(entry.value);
        if (section_.empty())
            return fail(Printed(HostText("'%s' stands before the first [section]"), Shown(key).c_str()));
        bool inInstance = !IsSection(section_, "display") && !IsSection(section_, "network");
        // Rule keys may be repeated only inside an instance. In [display] or [network] they go
        // through the duplicate check and are then refused as unknown keys.
        bool repeatable = inInstance && IsRuleKey(Lower(key));
        if (!repeatable && !keysSeen_[Lower(section_)].insert(Lower(key)).second) // the field lists compare keys so
            return fail(Printed(HostText("'%s' appears twice in [%s] (keys compare regardless of case; an "
                                         "indented line continues the key before it)"),
                                Shown(key).c_str(), section_.c_str()));
        if (IsSection(section_, "display"))
            return displayKey(key, value);
        if (IsSection(section_, "network"))
            return networkKey(key, value);
        // the vector may have grown since the heading: look the instance up again
        InstanceConfig &instance = config_->instances[instanceAt_.at(Lower(section_))];
        if (Lower(key) == "module") {
            // Catches "module =" with nothing after it, while the line is known. A section with no
            // module key at all is found by ReadConfig once the whole file is read.
            if (value.empty())
                return fail(Printed(HostText("[%s] module is empty"), section_.c_str()));
            instance.module = value;
            instance.moduleOrigin = at(line_);
        } else if (Lower(key) == "template") { // the host's, never the module's
            instance.tmpl = value;
            instance.templateOrigin = at(line_);
            if (entry.commentCut)
                warnings_->push_back(at(line_) + ": " +
                                     Printed(HostText("[%s] template is cut at a comment mark (' ;' or ' #'); "
                                                      "put it in double quotes to keep it whole"),
                                             section_.c_str()));
        } else if (Lower(key) == "template-alt") {
            instance.tmplAlt = value;
        } else if (Lower(key) == "notify-when") { // the host's too
            // The rule is parsed only to refuse a bad one now, with its line number; the instance
            // keeps the text, not the parsed rule.
            CrossingRule rule;
            std::string why;
            if (!ParseCrossingRule(value, &rule, &why))
                return fail("[" + section_ + "] notify-when = " + why);
            instance.notifyWhen = value;
        } else if (repeatable) {
            return valueRuleKey(instance, Lower(key), value);
        } else if (Lower(key) == "standin") { // the host's too
            // Only the form of the name can be judged here, because the section it refers to may
            // come later in the file. CheckStandIns runs when all instances are known.
            if (!IsInstanceName(value))
                return fail(Printed(HostText("[%s] standin = '%s' is not an instance name (letters, digits, '.', '-' "
                                             "and '_')"),
                                    section_.c_str(), Shown(value).c_str()));
            instance.standin = value;
            instance.standinOrigin = at(line_);
        } else if (Lower(key) == "standin-after") {
            unsigned long seconds = 0;
            // Zero is allowed here, unlike in ParseSeconds, and the value stays in seconds.
            if (!ParseWhole(value, 0, 86400, &seconds))
                return fail(Printed(HostText("[%s] standin-after = '%s' is not a number of seconds from 0 to 86400"),
                                    section_.c_str(), Shown(value).c_str()));
            instance.standinAfter = static_cast<unsigned>(seconds);
        } else {
            // Any other key is taken as a setting for the module and kept as written, with its
            // line. It is not an error here; CheckSettings looks at it after parsing, when the
            // module is known wherever its key stood in the section.
            instance.settings.push_back({key, value, at(line_)});
        }
        return true;
    }

    // Has no result to return, so the error reaches ReadConfig through failed().
    void fault(IniFault fault, int line) override {
        line_ = line;
        switch (fault) {
        case IniFault::NulByte:
            fail(HostText("the line holds a NUL byte: the file is not text (UTF-16? save it as UTF-8)"));
            break;
        case IniFault::LineTooLong:
            fail(Printed(HostText("the line is longer than %zu bytes"), kMaxIniLine));
            break;
        case IniFault::NotALine:
            fail(HostText("not a [section], a key = value line or a comment"));
            break;
        case IniFault::OpenQuote:
            fail(HostText("the value's opening double quote is never closed on its line"));
            break;
        case IniFault::AfterQuote:
            fail(HostText("text follows the value's closing double quote (only a comment may)"));
            break;
        }
    }

  private:
    // Returns false so that callers can write "return fail(...)". Only the first message is kept,
    // since later ones may merely follow from it. The position comes from line_, which each event
    // must set before anything can fail.
    bool fail(const std::string &message) {
        if (error_.empty())
            error_ = at(line_) + ": " + message;
        return false;
    }

    bool displayKey(const std::string &name, const std::string &value) {
        std::string key = Lower(name);
        std::string why;
        DisplayConfig &display = config_->display;
        // ParseUnits and ParseSuffix give a reason without a position, as they also serve the
        // command line; fail() adds the file and line.
        if (key == "units") {
            if (!ParseUnits(value, &display.celsius, &why))
                return fail(why);
        } else if (key == "suffix") {
            if (!ParseSuffix(value, &display.suffix, &why))
                return fail(why);
            // An empty suffix is a valid value, so a flag of its own tells "suffix =" from no
            // suffix key at all.
            display.suffixGiven = true;
        } else if (key == "color-ok" || key == "color-stale" || key == "color-error" || key == "color-alert") {
            // An empty value fails as well, so a colour with a default can be changed here but not
            // cleared.
            if (!IsColor(value))
                return fail(Printed(HostText("%s = '%s' is not a colour #rrggbb"), key.c_str(), Shown(value).c_str()));
            (key == "color-ok"      ? display.colorOk
             : key == "color-stale" ? display.colorStale
             : key == "color-error" ? display.colorError
                                    : display.colorAlert) = value;
        } else if (key == "notify") {
            if (!ParseNotify(value, &display.notifyAlerts, &display.notifyErrors))
                return fail(Printed(HostText("notify = '%s' is not a list of alert and error (or none)"),
                                    Shown(value).c_str()));
        } else if (key == "wind" || key == "pressure") {
            bool wind = key == "wind";
            const std::vector<std::string> &names = wind ? kWindUnits : kPressureUnits;
            if (std::find(names.begin(), names.end(), value) == names.end())
                return fail(Printed(HostText("%s = '%s' is none of %s"), key.c_str(), Shown(value).c_str(),
                                    wind ? "m/s, km/h, mph and kn" : "hPa, mmHg and inHg"));
            (wind ? display.wind : display.pressure) = value;
        } else if (key == "tooltip-lines") {
            unsigned long lines = 0;
            if (!ParseWhole(value, 1, kMaxTooltipLines, &lines))
                return fail(Printed(HostText("tooltip-lines = '%s' is not a number from 1 to %u"),
                                    Shown(value).c_str(), kMaxTooltipLines));
            display.tooltipLines = static_cast<unsigned>(lines);
        } else if (key == "icons") {
            // The position in the table becomes the enum value: "nerd" is found at 1, which is
            // IconSet::Nerd. Reordering either one alone would select the wrong icons.
            const auto *names = std::begin(kIconSetNames);
            const auto *found = std::find(names, std::end(kIconSetNames), value);
            if (found == std::end(kIconSetNames))
                return fail(Printed(HostText("icons = '%s' is none of unicode, nerd and none"), Shown(value).c_str()));
            display.icons = static_cast<IconSet>(found - names);
        } else {
            return fail(Printed(HostText("[display] has no key '%s'"), Shown(name).c_str()) +
                        SuggestionText(name, kDisplayKeys, "'", "'"));
        }
        return true;
    }

    bool networkKey(const std::string &name, const std::string &value) {
        std::string key = Lower(name);
        NetworkConfig &network = config_->network;
        if (key == "proxy") {
            for (char c : value) {
                // The cast matters where char is signed: bytes above 0x7F would be negative there,
                // compare below the blank and be refused. An empty value passes the loop and still
                // sets proxyGiven.
                if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
                    return fail(Printed(HostText("the proxy '%s' holds a blank or a control character"),
                                        Shown(value).c_str()));
            }
            network.proxy = value;
            network.proxyGiven = true;
        } else if (key == "connect-timeout" || key == "stall-timeout" || key == "deadline") {
            uint32_t ms = 0;
            if (!ParseSeconds(value, &ms))
                return fail(Printed(HostText("%s = '%s' is not a number of seconds from 1 to 86400"), key.c_str(),
                                    Shown(value).c_str()));
            (key == "connect-timeout" ? network.connectMs : key == "stall-timeout" ? network.stallMs : network.deadlineMs) = ms;
        } else if (key == "share") {
            unsigned long seconds = 0;
            // Zero is a real choice here, no sharing, so this does not go through ParseSeconds,
            // which starts at 1.
            if (!ParseWhole(value, 0, kMaxShareSeconds, &seconds))
                return fail(Printed(HostText("share = '%s' is not a number of seconds from 0 (no sharing) to 86400"),
                                    Shown(value).c_str()));
            network.shareSeconds = static_cast<uint32_t>(seconds);
        } else {
            return fail(Printed(HostText("[network] has no key '%s'"), Shown(name).c_str()) +
                        SuggestionText(name, kNetworkKeys, "'", "'"));
        }
        return true;
    }

    // color-when = FIELD OP NUMBER : #rrggbb and class-when = ... : NAME, as
    // many of each as the section gives.
    bool valueRuleKey(InstanceConfig &instance, const std::string &key, const std::string &value) {
        // Both keys share one grammar and differ in what may follow the colon: a colour for
        // color-when, a class name for class-when. That part is checked here, after ParseValueRule
        // has split the line.
        ValueRule rule;
        std::string why;
        if (!ParseValueRule(value, &rule, &why))
            return fail(key + ": " + why);
        bool colour = key == "color-when";
        if (colour && !IsColor(rule.value))
            return fail(Printed(HostText("%s: '%s' is not a colour #rrggbb"), key.c_str(), Shown(rule.value).c_str()));
        if (!colour && !IsClassName(rule.value))
            return fail(Printed(HostText("%s: '%s' is not a class name (letters, digits, '-' and '_', not a digit "
                                         "first)"),
                                key.c_str(), Shown(rule.value).c_str()));
        // Rules are appended in the order of the file, and that order counts: the first rule that
        // holds decides.
        rule.origin = at(line_);
        (colour ? instance.colorRules : instance.classRules).push_back(rule);
        return true;
    }

    std::string path_;
    HostConfig *config_;
    std::vector<std::string> *warnings_;
    // The line of the latest event, which fail() and at() use for messages and origins.
    int line_ = 0;
    std::string section_; // the current section's name as written
    std::unordered_map<std::string, std::size_t> instanceAt_; // lower-case name to index
    std::unordered_map<std::string, std::unordered_set<std::string>> keysSeen_; // lower case
    std::string error_;
};

} // namespace

// Leaves *celsius untouched when the value is refused.
bool ParseUnits(const std::string &value, bool *celsius, std::string *error) {
    if (value == "C" || value == "c") {
        *celsius = true;
    } else if (value == "F" || value == "f") {
        *celsius = false;
    } else {
        *error = Printed(HostText("units = '%s' is neither C nor F"), CleanText(value, Controls::ToSpace).c_str());
        return false;
    }
    return true;
}

bool ParseSuffix(const std::string &value, std::string *suffix, std::string *error) {
    // The limit counts bytes, not characters: "°C" in UTF-8 is 2 + 1 = 3 bytes and just fits.
    if (value.size() > kMaxSuffix) {
        *error = Printed(HostText("the unit suffix '%s' is longer than 3 bytes"), CleanText(value, Controls::ToSpace).c_str());
        return false;
    }
    // Cleaning is used as a test: if it would change anything, the suffix is refused rather than
    // silently altered.
    if (CleanText(value, Controls::ToSpace) != value) {
        *error = HostText("the unit suffix holds a control character or is not UTF-8");
        return false;
    }
    *suffix = value;
    return true;
}

std::string DisplaySectionText(const DisplayConfig &display) {
    std::string out = std::string("[display]\nunits = ") + (display.celsius ? "C" : "F") + '\n';
    if (display.suffixGiven)
        out += "suffix = " + display.suffix + '\n';
    // An unset color-ok is written as a comment, because "color-ok =" with no value would be
    // refused when the text is read back.
    out += display.colorOk.empty() ? std::string("; color-ok: none given, a healthy instance keeps the bar's colour\n")
                                   : "color-ok = " + display.colorOk + '\n';
    out += "color-stale = " + display.colorStale + '\n';
    out += "color-error = " + display.colorError + '\n';
    out += "color-alert = " + display.colorAlert + '\n';
    out += "tooltip-lines = " + std::to_string(display.tooltipLines) + '\n';
    // Uses the enum value as an index, the reverse of the lookup in displayKey; a new IconSet
    // member needs its name in the table.
    out += std::string("icons = ") + kIconSetNames[static_cast<int>(display.icons)] + '\n';
    // With both flags off the word "none" has to be written, since ParseNotify refuses an empty
    // value.
    out += std::string("notify = ") +
           (display.notifyAlerts && display.notifyErrors ? "alert, error"
            : display.notifyAlerts                      ? "alert"
            : display.notifyErrors                      ? "error"
                                                        : "none") +
           '\n';
    // Left out when empty, as displayKey accepts only the listed unit names.
    if (!display.wind.empty())
        out += "wind = " + display.wind + '\n';
    if (!display.pressure.empty())
        out += "pressure = " + display.pressure + '\n';
    return out;
}

std::string NetworkSectionText(const NetworkConfig &network) {
    // A stored 0 means the file gave no time-out, so the default in seconds is printed instead:
    // 90000 gives "90", and 0 for connect-timeout gives "30".
    auto seconds = [](uint32_t ms, uint32_t otherwise) { return std::to_string(ms != 0 ? ms / 1000 : otherwise); };
    std::string out = "[network]\n";
    out += network.proxyGiven ? "proxy = " + network.proxy + '\n'
                              : std::string("; proxy: none given, the environment's http_proxy applies\n");
    return out + "connect-timeout = " + seconds(network.connectMs, kDefaultConnectSeconds) + '\n' +
           "stall-timeout = " + seconds(network.stallMs, kDefaultStallSeconds) + '\n' +
           "deadline = " + seconds(network.deadlineMs, kDefaultDeadlineSeconds) + '\n' +
           "share = " + std::to_string(network.shareSeconds) + '\n';
}

std::string CommandLineOrigin() { return HostText("command line"); }

bool SameInstanceName(const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string DefaultConfigPath() {
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute path counts; an empty or relative XDG_CONFIG_HOME is passed over in favour
    // of HOME.
    if (xdg != nullptr && *xdg == '/')
        return std::string(xdg) + "/infohost/config.ini";
    const char *home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/infohost/config.ini";
}

bool ReadConfig(const std::string &path, HostConfig *config, std::string *error,
                std::vector<std::string> *warnings) {
    std::string text;
    if (!ReadWholeFile(path, &text, error))
        return false;
    // Tested before parsing, because ASCII characters in UTF-16 contain NUL bytes and would
    // otherwise be reported as a fault in some line.
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
        *error = path + HostText(": is UTF-16 text; save it as UTF-8");
        return false;
    }
    Parser parser(path, config, warnings);
    bool bomSkipped = false;
    ReadIniText(text, parser, &bomSkipped);
    // Put in front of the other warnings, as it concerns the start of the file, and before the
    // test for failure, so the caller gets it even if parsing failed.
    if (bomSkipped)
        warnings->insert(warnings->begin(),
                         parser.at(1) + HostText(": the file starts with a UTF-8 byte order mark, which is skipped"));
    if (parser.failed()) {
        *error = parser.error();
        return false;
    }
    for (const InstanceConfig &instance : config->instances) {
        if (instance.module.empty()) {
            // A mistyped heading such as [netwrok] is a valid instance name and so gets through
            // the parser; the missing module gives it away. If the name is close to one of the two
            // fixed sections, the message suggests that one.
            std::string near = NearestName(instance.name, {"display", "network"});
            *error = instance.origin + ": " +
                     (near.empty() ? Printed(HostText("[%s] names no module (module = sixcast, ...)"),
                                             instance.name.c_str())
                                   : Printed(HostText("[%s] names no module; did you mean [%s]?"),
                                             instance.name.c_str(), near.c_str()));
            return false;
        }
        CheckSettings(instance, warnings);
        CheckValueRules(instance, warnings);
    }
    // Runs after the loop, so CheckSettings has seen only what the sections themselves give and
    // does not judge values filled in from [display].
    ApplyDisplayUnits(config);
    if (!CheckStandIns(config->instances, error))
        return false;
    // Reached by an empty file, or one with nothing but [display] and [network].
    if (config->instances.empty()) {
        *error = path + ": " + HostText("no instance: add a section such as [moscow] with module = sixcast");
        return false;
    }
    return true;
}
