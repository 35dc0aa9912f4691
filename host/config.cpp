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

#include <sys/stat.h>

#include <ini.h>

#include "known_modules.h"
#include "module_binding.h"
#include "notify/crossing_rule.h"
#include "setting_checks.h"
#include "sanitize.h"
#include "standin_config.h"
#include "translation.h"

namespace {

// A heading waits in Parser::sections until OnKeyChecked registers it. Its line is kept because
// the reader may have moved on by then.
struct Section {
    std::string name;
    int line;
};

// The state of one reading, which libinih hands to both callbacks as an untyped pointer.
// ReadConfig opens and closes file.
struct Parser {
    std::string path;
    std::FILE *file = nullptr;
    HostConfig *config = nullptr;
    int line = 0;           // the line the reader handed out last
    bool lineEnded = true;  // the last chunk ended its line
    std::vector<Section> sections; // as the reader saw their headings
    // Lower-case keys by section name, to notice a key given twice.
    std::map<std::string, std::set<std::string>> keysSeen;
    // 0 means no error yet, since lines count from 1.
    int errorLine = 0;
    std::string error;
    std::vector<std::string> *warnings = nullptr;

    std::string at(int n) const { return path + ":" + std::to_string(n); }
    // Keeps the first error reported and drops later ones. The 0 it returns is how a libinih
    // handler signals failure, so callers can write return p.fail(...).
    int fail(const std::string &message) {
        if (errorLine == 0) {
            errorLine = line;
            error = at(line) + ": " + message;
        }
        return 0;
    }
};

std::string Trimmed(const char *text) {
    std::string s = text;
    std::size_t begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(" \t\r\n") - begin + 1);
}

// "#rrggbb" after the ':' of a color-when line (color-when = Temperature <
// 0 : #88c0ff) is the rule's colour, not a comment.
bool IsRuleColour(const char *line, const char *from, const char *c) {
    if (*c != '#')
        return false;
    while (*line == ' ' || *line == '\t')
        ++line;
    if (strncasecmp(line, "color-when", 10) != 0)
        return false;
    // The loop stops at the first character that is no hex digit, the terminating NUL included, so
    // a short line is not read past its end and c[7] is reached only after six digits.
    for (int i = 1; i <= 6; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(c[i])))
            return false;
    }
    // Anything but a blank or the line's end after the six digits, as in "#88c0ff0", means this is
    // no colour.
    char after = c[7];
    if (after != '\0' && after != ' ' && after != '\t' && after != '\r' && after != '\n')
        return false;
    // Steps back over blanks to the ':' that introduces the colour. A '#' that is the value's
    // first character gives before == from and so false; the caller keeps that one anyway.
    const char *before = c;
    while (before > from && (before[-1] == ' ' || before[-1] == '\t'))
        --before;
    return before > from && before[-1] == ':';
}

// A ';' or '#' after a blank starts a comment to the end of the line; a
// line that starts with one is a comment as a whole (libinih's own rule).
// A value may start with one ("color-error = #ff6b6b"): only a mark after
// the value's first character counts.
void CutInlineComment(char *line) {
    // In "color-error = #ff6b6b ; red" from ends on the '#', which stays, and the line is cut at
    // the ';'. A line without a delimiter is scanned from its start.
    char *from = std::strpbrk(line, "=:"); // libinih's delimiters
    from = from != nullptr ? from + 1 : line;
    while (*from == ' ' || *from == '\t')
        ++from;
    for (char *c = from; *c != '\0'; ++c) {
        if (IsRuleColour(line, from, c))
            continue;
        if ((*c == ';' || *c == '#') && c > from && (c[-1] == ' ' || c[-1] == '\t')) {
            // A line feed is put back if the chunk had one, so the shortened line still ends the
            // way it was read. It lies after c, so the copy cannot outgrow the buffer.
            bool ended = std::strchr(c, '\n') != nullptr;
            std::strcpy(c, ended ? "\n" : "");
            return;
        }
    }
}

// The line reader counts lines and notes every section heading, so that
// messages can name the line and a section without keys is still seen.
// It skips a UTF-8 byte order mark and stops at a NUL byte, which no text
// file of ours holds (UTF-16 text has one in every other byte).
char *ReadLine(char *buffer, int size, void *stream) {
    Parser &p = *static_cast<Parser *>(stream);
    int length = 0;
    int c = EOF;
    // Reading by character lets a NUL byte be noticed; fgets would leave it hidden inside the
    // buffer. One byte stays free for the terminator.
    while (length < size - 1 && (c = std::fgetc(p.file)) != EOF) {
        if (c == '\0') {
            if (p.lineEnded)
                ++p.line;
            p.lineEnded = true;
            p.fail(HostText("the line holds a NUL byte: the file is not text (UTF-16? save it as UTF-8)"));
            // Null is the end of input for libinih, so the parse stops here and ReadConfig finds
            // the error through errorLine.
            return nullptr;
        }
        buffer[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (length == 0)
        return nullptr;
    buffer[length] = '\0';
    // Only the first chunk of a line counts; one that follows an unended chunk belongs to the same
    // line.
    if (p.lineEnded)
        ++p.line;
    p.lineEnded = buffer[length - 1] == '\n';
    // A full buffer without a line feed is an overlong line, unless the file ends there. With a
    // size of 200 the buffer takes 199 characters, so 198 bytes and their line feed fit. The rest
    // is read away so that libinih does not take it for a line of its own, which would also set
    // its line count apart from p.line.
    if (!p.lineEnded && length == size - 1 && (c = std::fgetc(p.file)) != EOF) {
        p.fail("the line is longer than " + std::to_string(size - 2) + " bytes");
        while (c != EOF && c != '\n')
            c = std::fgetc(p.file);
        p.lineEnded = true;
    }
    if (p.line == 1 && std::strncmp(buffer, "\xEF\xBB\xBF", 3) == 0) {
        std::memmove(buffer, buffer + 3, std::strlen(buffer + 3) + 1);
        p.warnings->push_back(p.at(1) + HostText(": the file starts with a UTF-8 byte order mark, which is skipped"));
    }
    CutInlineComment(buffer);
    std::string text = Trimmed(buffer);
    // Headings are only queued here; OnKeyChecked judges the name and looks for duplicates, using
    // the line stored with it.
    if (!text.empty() && text.front() == '[' && text.find(']') != std::string::npos)
        p.sections.push_back({Trimmed(text.substr(1, text.find(']') - 1).c_str()), p.line});
    return buffer;
}

std::string Lower(std::string text) {
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// [display] and [network] in any case, as keys compare.
bool IsSection(const std::string &name, const char *section) { return Lower(name) == section; }

bool IsInstanceName(const std::string &name) {
    if (name.empty())
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            return false;
    }
    return true;
}

// A whole number from low to high, in decimal digits only and no more of
// them than high has.
bool ParseWhole(const std::string &value, unsigned long low, unsigned long high, unsigned long *number) {
    // With a high of 86400 at most five digits reach std::stoul, so it cannot throw. "00060" gives
    // 60, while "000060" is too long, and a sign or a blank fails the digit test.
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
    unsigned long seconds = 0;
    // Refusing 0 leaves 0 ms free to mean "not given", which NetworkSectionText relies on. The
    // largest result, 86400000, fits 32 bits.
    if (!ParseWhole(value, 1, 86400, &seconds))
        return false;
    *ms = static_cast<uint32_t>(seconds) * 1000u;
    return true;
}

// Units are matched exactly, case included. DisplayKey's message spells both lists out again, so a
// new unit needs adding there too.
const std::vector<std::string> kWindUnits = {"m/s", "km/h", "mph", "kn"};
const std::vector<std::string> kPressureUnits = {"hPa", "mmHg", "inHg"};

// The names of [display] icons, in the order of IconSet.
constexpr const char *kIconSetNames[] = {"unicode", "nerd", "none"};

// "#rrggbb", as every bar takes it.
bool IsColor(const std::string &value) {
    return value.size() == 7 && value[0] == '#' &&
           value.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
}

// "alert", "error", both (apart by blanks or commas) or "none".
bool ParseNotify(const std::string &value, bool *alerts, bool *errors) {
    // Words are collected in locals so that a refused value leaves both outputs as they were.
    // "alert, error" sets both and "none" clears both, but "none" beside another word is refused,
    // and so is a value without any word.
    bool a = false, e = false, none = false;
    std::size_t at = 0;
    while (at < value.size()) {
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
    if (none && (a || e))
        return false;
    if (!none && !a && !e)
        return false;
    *alerts = a;
    *errors = e;
    return true;
}

// Stores one [display] key and returns 1, or 0 through fail. Key names compare regardless of case,
// but the values of icons, wind and pressure do not: "Nerd" is an error.
int DisplayKey(Parser &p, const std::string &name, const std::string &value) {
    std::string key = Lower(name);
    std::string why;
    DisplayConfig &display = p.config->display;
    if (key == "units") {
        if (!ParseUnits(value, &display.celsius, &why))
            return p.fail(why);
    } else if (key == "suffix") {
        if (!ParseSuffix(value, &display.suffix, &why))
            return p.fail(why);
        // Lets DisplaySectionText tell a suffix that was given from the default one.
        display.suffixGiven = true;
    } else if (key == "color-ok" || key == "color-stale" || key == "color-error" || key == "color-alert") {
        if (!IsColor(value))
            return p.fail(key + " = '" + CleanText(value, Controls::ToSpace) + "' is not a colour #rrggbb");
        (key == "color-ok"      ? display.colorOk
         : key == "color-stale" ? display.colorStale
         : key == "color-error" ? display.colorError
                                : display.colorAlert) = value;
    } else if (key == "tooltip-lines") {
        unsigned long lines = 0;
        if (!ParseWhole(value, 1, kMaxTooltipLines, &lines))
            return p.fail("tooltip-lines = '" + CleanText(value, Controls::ToSpace) + "' is not a number from 1 to " +
                          std::to_string(kMaxTooltipLines));
        display.tooltipLines = static_cast<unsigned>(lines);
    } else if (key == "notify") {
        if (!ParseNotify(value, &display.notifyAlerts, &display.notifyErrors))
            return p.fail("notify = '" + CleanText(value, Controls::ToSpace) +
                          "' is not a list of alert and error (or none)");
    } else if (key == "icons") {
        const auto *names = std::begin(kIconSetNames);
        const auto *found = std::find(names, std::end(kIconSetNames), value);
        if (found == std::end(kIconSetNames))
            return p.fail("icons = '" + CleanText(value, Controls::ToSpace) + "' is none of unicode, nerd and none");
        // The position in kIconSetNames is the enum's value: "nerd", at 1, becomes IconSet 1.
        // Reordering one without the other would silently select a different set.
        display.icons = static_cast<IconSet>(found - names);
    } else if (key == "wind" || key == "pressure") {
        bool wind = key == "wind";
        const std::vector<std::string> &names = wind ? kWindUnits : kPressureUnits;
        if (std::find(names.begin(), names.end(), value) == names.end())
            return p.fail(key + " = '" + CleanText(value, Controls::ToSpace) + "' is none of " +
                          (wind ? "m/s, km/h, mph and kn" : "hPa, mmHg and inHg"));
        (wind ? display.wind : display.pressure) = value;
    } else {
        return p.fail("[display] has no key '" + name +
                      "' (it has units, suffix, color-ok, color-stale, color-error, color-alert, tooltip-lines, icons, "
                      "wind, pressure and notify)");
    }
    return 1;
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

// color-when = FIELD OP NUMBER : #rrggbb and class-when = ... : NAME, as
// many of each as the section gives.
int ValueRuleKey(Parser &p, InstanceConfig &instance, const std::string &key, const std::string &value) {
    ValueRule rule;
    std::string why;
    if (!ParseValueRule(value, &rule, &why))
        return p.fail(key + ": " + why);
    bool colour = key == "color-when";
    if (colour && !IsColor(rule.value))
        return p.fail(key + ": '" + CleanText(rule.value, Controls::ToSpace) + "' is not a colour #rrggbb");
    if (!colour && !IsClassName(rule.value))
        return p.fail(key + ": '" + CleanText(rule.value, Controls::ToSpace) +
                      "' is not a class name (letters, digits, '-' and '_', not a digit first)");
    // libinih hands over a key before it reads the next line, so p.line is still the line of this
    // rule.
    rule.origin = p.at(p.line);
    (colour ? instance.colorRules : instance.classRules).push_back(rule);
    return 1;
}

int NetworkKey(Parser &p, const std::string &name, const std::string &value) {
    std::string key = Lower(name);
    NetworkConfig &network = p.config->network;
    if (key == "proxy") {
        // The cast makes bytes from 0x80 up compare above ' '; as signed characters they would be
        // negative and be refused as control characters.
        for (char c : value) {
            if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
                return p.fail("the proxy '" + CleanText(value, Controls::ToSpace) +
                              "' holds a blank or a control character");
        }
        network.proxy = value;
        // An empty value passes the loop and sets this too, so an empty proxy stays distinct from
        // no proxy key at all.
        network.proxyGiven = true;
    } else if (key == "connect-timeout" || key == "stall-timeout" || key == "deadline") {
        uint32_t ms = 0;
        if (!ParseSeconds(value, &ms))
            return p.fail(key + " = '" + CleanText(value, Controls::ToSpace) +
                          "' is not a number of seconds from 1 to 86400");
        (key == "connect-timeout" ? network.connectMs : key == "stall-timeout" ? network.stallMs : network.deadlineMs) = ms;
    } else if (key == "share") {
        unsigned long seconds = 0;
        if (!ParseWhole(value, 0, kMaxShareSeconds, &seconds))
            return p.fail("share = '" + CleanText(value, Controls::ToSpace) +
                          "' is not a number of seconds from 0 (no sharing) to 86400");
        network.shareSeconds = static_cast<uint32_t>(seconds);
    } else {
        return p.fail("[network] has no key '" + name +
                      "' (it has proxy, connect-timeout, stall-timeout, deadline and share)");
    }
    return 1;
}

// Keys an instance may give more than once: each is one more rule.
bool IsRuleKey(const std::string &key) { return key == "color-when" || key == "class-when"; }

// Takes one key to its owner and returns 1, or 0 for an error. It relies on OnKeyChecked having
// registered the section beforehand.
int OnKey(void *user, const char *sectionName, const char *name, const char *rawValue) {
    Parser &p = *static_cast<Parser *>(user);
    std::string section = sectionName, key = name, value = rawValue;
    if (section.empty())
        return p.fail("'" + key + "' stands before the first [section]");
    bool repeatable = IsRuleKey(Lower(key)) && !IsSection(section, "display") && !IsSection(section, "network");
    // insert reports false for a key already in the set. Rule keys of an instance skip the test,
    // because && never reaches the insert for them.
    if (!repeatable && !p.keysSeen[section].insert(Lower(key)).second) // the field lists compare keys so
        return p.fail("'" + key + "' appears twice in [" + section +
                      "] (keys compare regardless of case; an indented line continues the key before it)");
    if (IsSection(section, "display"))
        return DisplayKey(p, key, value);
    if (IsSection(section, "network"))
        return NetworkKey(p, key, value);

    InstanceConfig *instance = nullptr;
    for (InstanceConfig &i : p.config->instances) {
        if (i.name == section)
            instance = &i;
    }
    if (instance == nullptr)
        return 0; // a bad section name: already reported
    if (Lower(key) == "module") {
        if (value.empty())
            return p.fail("[" + section + "] module is empty");
        instance->module = value;
        instance->moduleOrigin = p.at(p.line);
    } else if (Lower(key) == "template") { // the host's, never the module's
        instance->tmpl = value;
    } else if (Lower(key) == "template-alt") {
        instance->tmplAlt = value;
    } else if (Lower(key) == "notify-when") { // the host's too
        // Parsed only so that a faulty rule is refused while its line is known; the parsed form is
        // dropped and the text is what gets stored.
        CrossingRule rule;
        std::string why;
        if (!ParseCrossingRule(value, &rule, &why))
            return p.fail("[" + section + "] notify-when = " + why);
        instance->notifyWhen = value;
    } else if (repeatable) {
        return ValueRuleKey(p, *instance, Lower(key), value);
    } else if (Lower(key) == "standin") { // the host's too
        // Only the form of the name can be judged now: the section it refers to may come later in
        // the file. CheckStandIns gets the full list after the parse.
        if (!IsInstanceName(value))
            return p.fail("[" + section + "] standin = '" + CleanText(value, Controls::ToSpace) +
                          "' is not an instance name (letters, digits, '.', '-' and '_')");
        instance->standin = value;
        instance->standinOrigin = p.at(p.line);
    } else if (Lower(key) == "standin-after") {
        unsigned long seconds = 0;
        if (!ParseWhole(value, 0, 86400, &seconds))
            return p.fail("[" + section + "] standin-after = '" + CleanText(value, Controls::ToSpace) +
                          "' is not a number of seconds from 0 to 86400");
        instance->standinAfter = static_cast<unsigned>(seconds);
    } else {
        // A key the host does not claim is no error here. It is kept in file order with its place
        // in the file, and ReadConfig later passes the instance to CheckSettings.
        instance->settings.push_back({key, value, p.at(p.line)});
    }
    return 1;
}

// Sections are registered before their keys arrive: the reader has seen
// the heading by the time inih calls back for a key below it.
int OnKeyChecked(void *user, const char *section, const char *name, const char *value) {
    Parser &p = *static_cast<Parser *>(user);
    // Emptying the whole queue registers headings without keys as well. For "[a]", "[b]", "module
    // = x" the first key adds both a and b, and only then does OnKey look up b.
    while (!p.sections.empty()) {
        Section s = p.sections.front();
        p.sections.erase(p.sections.begin());
        if (IsSection(s.name, "display") || IsSection(s.name, "network"))
            continue;
        // fail takes its line number from p.line, so that is set to the heading's line for the
        // messages below and put back for the key still waiting.
        int saved = p.line;
        p.line = s.line;
        if (!IsInstanceName(s.name)) {
            p.fail("the section name '" + CleanText(s.name, Controls::ToSpace) +
                   "' may hold only letters, digits, '.', '-' and '_'");
        } else {
            bool twice = false;
            for (const InstanceConfig &i : p.config->instances)
                twice = twice || i.name == s.name;
            if (twice) {
                // No second instance is made. Keys under the repeated heading go to the first one,
                // but the recorded error makes ReadConfig fail in the end.
                p.fail("[" + s.name + "] appears twice");
            } else {
                InstanceConfig fresh;
                fresh.name = s.name;
                fresh.origin = p.at(s.line);
                p.config->instances.push_back(fresh);
            }
        }
        p.line = saved;
    }
    // ReadConfig's closing call passes null: there is a queue to empty but no key to store.
    if (section == nullptr)
        return 1;
    return OnKey(user, section, name, value);
}

// [display] wind and pressure reach every instance whose module reads
// them and that sets none of its own.
void ApplyDisplayUnits(HostConfig *config) {
    // Needs the whole file, since [display] may stand below the instances. With wind = kn there,
    // an instance that has its own "Wind = mph" keeps mph, one whose known module has no wind key
    // gets nothing, and one with an unknown module is left alone.
    for (InstanceConfig &instance : config->instances) {
        const KnownModule *known = FindKnownModule(ModuleName(instance.module));
        if (known == nullptr)
            continue;
        for (const auto &unit : {std::pair<const char *, const std::string &>{"wind", config->display.wind},
                                 {"pressure", config->display.pressure}}) {
            const char *key = unit.first;
            if (unit.second.empty() || FindKnownKey(*known, key) == nullptr)
                continue;
            bool own = std::any_of(instance.settings.begin(), instance.settings.end(),
                                   [key](const Setting &s) { return strcasecmp(s.key.c_str(), key) == 0; });
            // The origin names the section, where a setting from the instance itself carries path
            // and line.
            if (!own)
                instance.settings.push_back({key, unit.second, "[display]"});
        }
    }
}

} // namespace

// celsius is written only on success. Just the single letter counts, so "Celsius" is refused.
bool ParseUnits(const std::string &value, bool *celsius, std::string *error) {
    if (value == "C" || value == "c") {
        *celsius = true;
    } else if (value == "F" || value == "f") {
        *celsius = false;
    } else {
        *error = "units = '" + CleanText(value, Controls::ToSpace) + "' is neither C nor F";
        return false;
    }
    return true;
}

bool ParseSuffix(const std::string &value, std::string *suffix, std::string *error) {
    // The limit counts bytes, not characters: "°C" takes 3 in UTF-8.
    if (value.size() > kMaxSuffix) {
        *error = "the unit suffix '" + CleanText(value, Controls::ToSpace) + "' is longer than 3 bytes";
        return false;
    }
    // A value that CleanText would alter is refused rather than repaired, so what is stored is
    // exactly what was given.
    if (CleanText(value, Controls::ToSpace) != value) {
        *error = HostText("the unit suffix holds a control character or is not UTF-8");
        return false;
    }
    *suffix = value;
    return true;
}

// Writes the values held in display in the file's own syntax, whether they were read or are
// defaults. An optional one that is missing is left out or, for color-ok, noted in a ';' comment.
std::string DisplaySectionText(const DisplayConfig &display) {
    std::string out = std::string("[display]\nunits = ") + (display.celsius ? "C" : "F") + '\n';
    if (display.suffixGiven)
        out += "suffix = " + display.suffix + '\n';
    out += display.colorOk.empty() ? std::string("; color-ok: none given, a healthy instance keeps the bar's colour\n")
                                   : "color-ok = " + display.colorOk + '\n';
    out += "color-stale = " + display.colorStale + '\n';
    out += "color-error = " + display.colorError + '\n';
    out += "color-alert = " + display.colorAlert + '\n';
    out += "tooltip-lines = " + std::to_string(display.tooltipLines) + '\n';
    out += std::string("icons = ") + kIconSetNames[static_cast<int>(display.icons)] + '\n';
    // Each of the four texts is one that ParseNotify reads back to the same pair of flags.
    out += std::string("notify = ") +
           (display.notifyAlerts && display.notifyErrors ? "alert, error"
            : display.notifyAlerts                      ? "alert"
            : display.notifyErrors                      ? "error"
                                                        : "none") +
           '\n';
    if (!display.wind.empty())
        out += "wind = " + display.wind + '\n';
    if (!display.pressure.empty())
        out += "pressure = " + display.pressure + '\n';
    return out;
}

std::string NetworkSectionText(const NetworkConfig &network) {
    // 0 ms stands for a key that was not given, so the default is shown instead. ParseSeconds
    // stores whole seconds, so 15000 divides back to 15 without loss.
    auto seconds = [](uint32_t ms, uint32_t otherwise) { return std::to_string(ms != 0 ? ms / 1000 : otherwise); };
    std::string out = "[network]\n";
    out += network.proxyGiven ? "proxy = " + network.proxy + '\n'
                              : std::string("; proxy: none given, the environment's http_proxy applies\n");
    return out + "connect-timeout = " + seconds(network.connectMs, kDefaultConnectSeconds) + '\n' +
           "stall-timeout = " + seconds(network.stallMs, kDefaultStallSeconds) + '\n' +
           "deadline = " + seconds(network.deadlineMs, kDefaultDeadlineSeconds) + '\n' +
           "share = " + std::to_string(network.shareSeconds) + '\n';
}

std::string DefaultConfigPath() {
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification asks. With
    // HOME unset as well, the result is /.config/infohost/config.ini.
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && *xdg == '/')
        return std::string(xdg) + "/infohost/config.ini";
    const char *home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/infohost/config.ini";
}

// The callbacks write straight into config, so after a failure it may hold part of the file.
bool ReadConfig(const std::string &path, HostConfig *config, std::string *error,
                std::vector<std::string> *warnings) {
    Parser p;
    p.path = path;
    p.config = config;
    p.warnings = warnings;
    struct stat info{};
    // On Linux fopen can open a directory for reading and only the reads fail, which would look
    // like an empty file; hence this test first.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        *error = path + HostText(": is a directory, not a configuration file");
        return false;
    }
    p.file = std::fopen(path.c_str(), "r");
    if (p.file == nullptr) {
        *error = path + ": cannot open: " + std::strerror(errno) +
                 (errno == EACCES ? HostText(" (the file is not readable for this user)") : "");
        return false;
    }
    unsigned char start[2] = {0, 0};
    // FF FE and FE FF are the two UTF-16 byte order marks. UTF-16 text without a mark gets past
    // this and is stopped by the NUL test in ReadLine.
    if (std::fread(start, 1, 2, p.file) == 2 &&
        ((start[0] == 0xFF && start[1] == 0xFE) || (start[0] == 0xFE && start[1] == 0xFF))) {
        std::fclose(p.file);
        *error = path + HostText(": is UTF-16 text; save it as UTF-8");
        return false;
    }
    // The parser needs the two bytes just read; without the rewind "[display]" would arrive as
    // "isplay]".
    std::rewind(p.file);
    int rc = ini_parse_stream(ReadLine, &p, OnKeyChecked, &p);
    OnKeyChecked(&p, nullptr, nullptr, nullptr); // sections after the last key
    std::fclose(p.file);
    // A positive rc is the first line that failed. If a handler refused it, p.error already has
    // the more exact message, so the general one is used only when libinih's line comes first, as
    // with rc 4 and errorLine 9, or when no other error was recorded.
    if (rc > 0 && (p.errorLine == 0 || rc < p.errorLine)) {
        *error = p.at(rc) + ": not a [section], a key = value line or a comment";
        return false;
    }
    if (rc < 0) {
        *error = path + ": cannot read the file";
        return false;
    }
    if (p.errorLine != 0) {
        *error = p.error;
        return false;
    }
    // The module key may stand anywhere in its section, so its absence shows only now.
    // CheckSettings and CheckValueRules are given the warnings list but no error, so they do not
    // end the reading.
    for (const InstanceConfig &instance : config->instances) {
        if (instance.module.empty()) {
            *error = instance.origin + ": [" + instance.name + "] names no module (module = sixcast, ...)";
            return false;
        }
        CheckSettings(instance, warnings);
        CheckValueRules(instance, warnings);
    }
    // Coming after CheckSettings, this adds units that were not among the settings checked there.
    ApplyDisplayUnits(config);
    if (!CheckStandIns(config->instances, error))
        return false;
    if (config->instances.empty()) {
        *error = path + ": no instance: add a section such as [moscow] with module = sixcast";
        return false;
    }
    return true;
}
