// The INI dialect of the configuration file, read from its text in memory:
// "[section]" headings, "key = value" (or "key: value") lines, comments
// that start with ';' or '#' at the start of a line or after a blank, and
// a value in double quotes that keeps everything between them (the closing
// quote is the first that only blanks or a comment follow).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest line, in bytes without its line end.
constexpr std::size_t kMaxIniLine = 64 * 1024;

enum class IniFault {
    NulByte,      // the text is not text (UTF-16 has a NUL in every other byte)
    LineTooLong,  // longer than kMaxIniLine
    NotALine,     // neither a heading, a key = value line nor a comment
    OpenQuote,    // a value starts with '"' that no '"' closes
    AfterQuote,   // text other than a comment after a quoted value's closing '"'
};

struct IniKey {
    int line;
    std::string_view key;
    std::string_view value;
    bool commentCut; // a comment mark ended the value before the line's end
    bool continued;  // an indented line below a key: more of that key's value
};

class IniEvents {
  public:
    virtual ~IniEvents() = default;
    // False ends the reading (the handler noted why).
    virtual bool section(std::string_view name, int line) = 0;
    virtual bool key(const IniKey &entry) = 0;
    virtual void fault(IniFault fault, int line) = 0;
};

// Reads text line by line, once, in time linear in its size; a UTF-8 byte
// order mark at the start is skipped (*bomSkipped). Stops at the first
// fault or at a handler's false.
void ReadIniText(std::string_view text, IniEvents &events, bool *bomSkipped);

// value as a line of the file writes it to be read back the same: in
// double quotes when a comment mark, a leading quote or a leading blank
// would change it; blanks at its end go (a module's stored form may end
// in one that means nothing).
std::string IniValueText(std::string_view value);
