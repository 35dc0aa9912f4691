/*
 * Both functions at the end take the place of the library's for the code linked into the tests.
 * Each records its arguments in the shared lists, then calls the next definition of the same name.
 * The two kinds of call go to separate lists but share the list of modes, so a test matches them
 * by order and calls Clear between cases.
 */
#include "field_recorder.h"

#include <dlfcn.h>

#include "ecshttp.h"

namespace fieldrecorder {

namespace {

// The tests and the code they call run on one thread.
std::vector<std::string> lines;
std::vector<KeyValue> sets;
std::vector<uint32_t> modes;

template <typename F>
F Real(const char *name) {
    // RTLD_NEXT skips this program's own definition, which would otherwise call itself without
    // end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

const std::vector<std::string> &Lines() {
    return lines;
}

const std::vector<KeyValue> &Sets() {
    return sets;
}

const std::vector<uint32_t> &Modes() {
    return modes;
}

void Clear() {
    lines.clear();
    sets.clear();
    modes.clear();
}

} // namespace fieldrecorder

uint32_t HTTPClntReqFldSetString(uint32_t list, const char *text, uint32_t length, uint32_t mode) {
    static const auto real =
        fieldrecorder::Real<uint32_t (*)(uint32_t, const char *, uint32_t, uint32_t)>("HTTPClntReqFldSetString");
    fieldrecorder::lines.emplace_back(text, length);
    fieldrecorder::modes.push_back(mode);
    // Without a real function the call is still recorded, but the caller sees a failure.
    return real != nullptr ? real(list, text, length, mode) : static_cast<uint32_t>(HTTP_INTERNAL);
}

uint32_t HTTPClntReqFldSet(uint32_t list, const char *key, const char *value, uint32_t mode) {
    static const auto real =
        fieldrecorder::Real<uint32_t (*)(uint32_t, const char *, const char *, uint32_t)>("HTTPClntReqFldSet");
    fieldrecorder::sets.emplace_back(key, value);
    fieldrecorder::modes.push_back(mode);
    return real != nullptr ? real(list, key, value, mode) : static_cast<uint32_t>(HTTP_INTERNAL);
}
