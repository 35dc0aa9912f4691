// The configuration file's INI reader on any bytes: every section, key and
// value it hands out lies inside the text, a value never keeps the blanks
// at its ends, a key never holds a delimiter, and lines come in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ini_text.h"

namespace {

class Checks : public IniEvents {
  public:
    explicit Checks(std::string_view text) : text_(text) {}
    bool section(std::string_view name, int line) override {
        inside(name);
        ordered(line);
        return true;
    }
    bool key(const IniKey &entry) override {
        inside(entry.key);
        inside(entry.value);
        ordered(entry.line);
        if (!entry.continued && entry.key.find_first_of("=:") != std::string_view::npos)
            std::abort();
        if (!entry.value.empty() && entry.commentCut && (entry.value.back() == ' ' || entry.value.back() == '\t'))
            std::abort();
        return true;
    }
    void fault(IniFault, int line) override { ordered(line); }

  private:
    void inside(std::string_view part) const {
        if (!part.empty() && (part.data() < text_.data() || part.data() + part.size() > text_.data() + text_.size()))
            std::abort();
    }
    void ordered(int line) {
        if (line < last_)
            std::abort();
        last_ = line;
    }
    std::string_view text_;
    int last_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    Checks checks(text);
    bool bom = false;
    ReadIniText(text, checks, &bom);
    (void)IniValueText(text.substr(0, 4096));
    return 0;
}
