/*
 * Parses a downloaded file into a JSON tree and reads values from it without throwing on a wrong
 * shape. Member and Element take and return pointers, nullptr meaning absent, so look-ups can be
 * nested and only the final reader's result needs a check.
 */
#include "json_access.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "text.h"

namespace {

// The services nest four levels at most (metarfeed's array, a report, its
// clouds, a layer); deeper values are dropped, so that a hostile reply cannot build a deep tree.
constexpr int kMaxDepth = 8;

// unique_ptr calls this only for a file that was opened, so fclose never gets a null pointer.
struct ClosedFile {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

} // namespace

Json LoadJsonReply(const char *fileName) noexcept {
    try {
        std::unique_ptr<std::FILE, ClosedFile> file(std::fopen(fileName, "rb"));
        if (!file)
            return Json(Json::value_t::discarded);
        // Returning false makes the parser drop the value at hand and go on with the rest. The
        // false passed to parse turns a syntax error into a discarded value instead of an
        // exception.
        auto shallow = [](int depth, Json::parse_event_t, Json &) { return depth <= kMaxDepth; };
        return Json::parse(file.get(), shallow, false);
    } catch (...) {
        return Json(Json::value_t::discarded); // out of memory: no reply
    }
}

const Json *Member(const Json *value, const char *key) {
    if (value == nullptr || !value->is_object())
        return nullptr;
    auto found = value->find(key);
    return found != value->end() ? &*found : nullptr;
}

const Json *Element(const Json *value, std::size_t index) {
    if (value == nullptr || !value->is_array() || index >= value->size())
        return nullptr;
    return &(*value)[index];
}

bool NumberIn(const Json *value, double low, double high, double *out) {
    if (value == nullptr || !value->is_number())
        return false;
    double number = value->get<double>();
    // NaN would pass both comparisons, so it needs the test of its own.
    if (!std::isfinite(number) || number < low || number > high)
        return false;
    *out = number;
    return true;
}

bool WholeNumber(const Json *value, double low, double high, int32_t *out) {
    double number = 0;
    // The range is tested before rounding: with high 100, 100.4 is refused and not rounded to 100.
    // Both limits must fit int32_t for the cast below.
    if (!NumberIn(value, low, high, &number))
        return false;
    *out = static_cast<int32_t>(std::lround(number));
    return true;
}

bool StringText(const Json *value, char *out, std::size_t size) {
    if (value == nullptr || !value->is_string())
        return false;
    const std::string &text = value->get_ref<const std::string &>();
    TextCopyN(out, size, text.data(), text.size());
    return true;
}
