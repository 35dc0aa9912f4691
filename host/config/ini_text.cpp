#include "ini_text.h"

namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trimmed(std::string_view s) {
    std::size_t begin = s.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(kBlanks) - begin + 1);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "#rrggbb" at s[i] after a ':' and blanks, as a rule's colour is written
// ("color-when = Temperature < 0 : #88c0ff"): a value, not a comment.
bool IsColourAfterColon(std::string_view s, std::size_t i) {
    if (s[i] != '#' || i + 7 > s.size() || (i + 7 < s.size() && !IsBlank(s[i + 7])))
        return false;
    for (std::size_t k = i + 1; k < i + 7; ++k) {
        if (!IsHexDigit(s[k]))
            return false;
    }
    std::size_t before = i;
    while (before > 0 && IsBlank(s[before - 1]))
        --before;
    return before > 0 && s[before - 1] == ':';
}

// Where a comment starts in s: a ';' or '#' after a blank, never at s's
// first character (a value may start with one: "color-error = #ff6b6b").
std::size_t CommentStart(std::string_view s) {
    for (std::size_t i = 1; i < s.size(); ++i) {
        if ((s[i] == ';' || s[i] == '#') && IsBlank(s[i - 1]) && !IsColourAfterColon(s, i))
            return i;
    }
    return std::string_view::npos;
}

// A value as written after its delimiter: quoted, or cut at a comment.
// False with the fault for a quote left open or followed by text.
bool ValueOf(std::string_view raw, IniKey *entry, IniFault *fault) {
    std::string_view value = Trimmed(raw);
    entry->commentCut = false;
    if (!value.empty() && value.front() == '"') {
        // The closing quote is the first one that only blanks or a comment
        // follow, so the value may hold quotes itself (Pango's color="red").
        for (std::size_t close = value.find('"', 1); close != std::string_view::npos;
             close = value.find('"', close + 1)) {
            std::string_view rest = Trimmed(value.substr(close + 1));
            if (rest.empty() || ((rest.front() == ';' || rest.front() == '#') && IsBlank(value[close + 1]))) {
                entry->value = value.substr(1, close - 1);
                return true;
            }
        }
        *fault = value.find('"', 1) == std::string_view::npos ? IniFault::OpenQuote : IniFault::AfterQuote;
        return false;
    }
    std::size_t comment = CommentStart(value);
    if (comment != std::string_view::npos) {
        entry->commentCut = true;
        value = Trimmed(value.substr(0, comment));
    }
    entry->value = value;
    return true;
}

} // namespace

void ReadIniText(std::string_view text, IniEvents &events, bool *bomSkipped) {
    *bomSkipped = text.substr(0, 3) == "\xEF\xBB\xBF";
    if (*bomSkipped)
        text.remove_prefix(3);
    std::string_view lastKey; // of the current section, for a continued line
    int line = 0;
    while (!text.empty()) {
        ++line;
        std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (raw.find('\0') != std::string_view::npos)
            return events.fault(IniFault::NulByte, line);
        if (raw.size() > kMaxIniLine)
            return events.fault(IniFault::LineTooLong, line);
        std::string_view s = Trimmed(raw);
        if (s.empty() || s.front() == ';' || s.front() == '#')
            continue;
        if (IsBlank(raw.front()) && !lastKey.empty()) {
            IniKey entry{line, lastKey, {}, false, true};
            IniFault fault{};
            if (!ValueOf(s, &entry, &fault))
                return events.fault(fault, line);
            if (!events.key(entry))
                return;
            continue;
        }
        if (s.front() == '[') {
            std::size_t close = s.find(']');
            std::size_t comment = CommentStart(s);
            if (close == std::string_view::npos || (comment != std::string_view::npos && comment < close))
                return events.fault(IniFault::NotALine, line);
            lastKey = {};
            if (!events.section(Trimmed(s.substr(1, close - 1)), line))
                return;
            continue;
        }
        std::size_t delimiter = s.find_first_of("=:");
        std::size_t comment = CommentStart(s);
        if (delimiter == std::string_view::npos || (comment != std::string_view::npos && comment < delimiter))
            return events.fault(IniFault::NotALine, line);
        IniKey entry{line, Trimmed(s.substr(0, delimiter)), {}, false, false};
        IniFault fault{};
        if (!ValueOf(s.substr(delimiter + 1), &entry, &fault))
            return events.fault(fault, line);
        lastKey = entry.key;
        if (!events.key(entry))
            return;
    }
}

std::string IniValueText(std::string_view value) {
    std::size_t end = value.find_last_not_of(kBlanks);
    value = value.substr(0, end == std::string_view::npos ? 0 : end + 1); // ratefeed's list ends in a blank
    if ((!value.empty() && (value.front() == '"' || IsBlank(value.front()))) ||
        CommentStart(value) != std::string_view::npos)
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}
