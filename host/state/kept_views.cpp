#include "kept_views.h"

#include <cstdio>
#include <cstring>
#include <set>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include "ecshttp.h"
#include "private_files.h"
#include "translation.h"

namespace {

constexpr int kKeptVersion = 1;
constexpr std::size_t kMaxKeySize = 256;   // bytes of a field's key, as ReadFields takes it
constexpr std::size_t kMaxValueSize = 4096; // bytes of a value

struct Period {
    const char *module;
    std::time_t seconds;
};
// sixcast asks four times a day (the shortest gap four hours); the others hourly.
constexpr Period kPeriods[] = {
    {"sixcast", 4 * 3600}, {"daycast", 3600}, {"obsfeed", 3600}, {"ratefeed", 3600}, {"meteocast", 3600},
};

std::string FileOf(const KeptKey &key) { return private_files::HashedName(key.instance); }

} // namespace

std::string KeptViewFolder() {
    std::string base = private_files::BaseFolder("XDG_STATE_HOME", ".local/state");
    return base.empty() ? base : base + "/infohost";
}

KeptKey KeptKeyOf(const InstanceConfig &instance, const DisplayPrefs &prefs) {
    KeptKey key;
    key.instance = "module " + instance.module + '\n';
    for (const Setting &setting : instance.settings)
        key.instance += setting.key + '=' + setting.value + '\n';
    key.display = std::string((prefs.flags & DISPLAY_CELSIUS) != 0 ? "C" : "F") + ' ' +
                  std::string(prefs.suffix, strnlen(prefs.suffix, sizeof prefs.suffix));
    return key;
}

std::string CacheTagOf(const KeptKey &key) { return FileOf(key); }

std::time_t UpdatePeriodOf(const std::string &module) {
    for (const Period &period : kPeriods) {
        if (module == period.module)
            return period.seconds;
    }
    return 0;
}

std::string EncodeKeptView(const KeptKey &key, const InstanceView &view) {
    nlohmann::json fields = nlohmann::json::array();
    // The module's own texts of the translated keys and values, so that a
    // restart can read them back ({icon}, template keys) before any
    // download translated them again.
    std::set<std::string> words;
    for (const auto &[k, v] : view.fields) {
        fields.push_back({k, v});
        for (const std::string *text : {&k, &v}) {
            std::string original = TranslatedFrom(*text);
            if (!original.empty())
                words.insert(std::move(original));
        }
    }
    nlohmann::json document = {{"version", kKeptVersion},     {"key", key.instance}, {"display", key.display},
                               {"fetched", static_cast<long long>(view.fetched)}, {"fields", fields},
                               {"words", words}};
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

bool DecodeKeptView(const std::string &bytes, const KeptKey &key, std::time_t now, Fields *fields,
                    std::time_t *fetched, std::string *why, std::vector<std::string> *words) {
    *why = HostText("cut short or damaged");
    nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return false;
    auto member = [&document](const char *name) -> const nlohmann::json * {
        auto found = document.find(name);
        return found == document.end() ? nullptr : &*found;
    };
    const nlohmann::json *version = member("version");
    const nlohmann::json *instance = member("key");
    const nlohmann::json *display = member("display");
    const nlohmann::json *time = member("fetched");
    const nlohmann::json *list = member("fields");
    if (version == nullptr || !version->is_number_integer() || version->get<long long>() != kKeptVersion ||
        instance == nullptr || !instance->is_string() || display == nullptr || !display->is_string() ||
        time == nullptr || !time->is_number_integer() || list == nullptr || !list->is_array() ||
        list->size() > kMaxKeptFields || list->empty())
        return false;
    if (instance->get_ref<const std::string &>() != key.instance) {
        *why = HostText("it belongs to other settings");
        return false;
    }
    long long when = time->get<long long>();
    if (when <= 0 || when > static_cast<long long>(now) + 24 * 3600) // a time from the future is made up
        return false;
    Fields read;
    for (const nlohmann::json &pair : *list) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            return false;
        const std::string &k = pair[0].get_ref<const std::string &>();
        const std::string &v = pair[1].get_ref<const std::string &>();
        if (k.size() >= kMaxKeySize || v.size() >= kMaxValueSize)
            return false;
        read.emplace_back(k, v);
    }
    std::vector<std::string> originals;
    if (const nlohmann::json *list = member("words"); list != nullptr) { // none in older files
        if (!list->is_array() || list->size() > 2 * kMaxKeptFields)
            return false;
        for (const nlohmann::json &word : *list) {
            if (!word.is_string() || word.get_ref<const std::string &>().size() >= kMaxValueSize)
                return false;
            originals.push_back(word.get<std::string>());
        }
    }
    why->clear();
    if (display->get_ref<const std::string &>() != key.display)
        return false; // made for other units: not shown, no warning
    *fields = std::move(read);
    *fetched = static_cast<std::time_t>(when);
    if (words != nullptr)
        *words = std::move(originals);
    return true;
}

KeptViews::~KeptViews() {
    if (dir_ >= 0)
        close(dir_);
}

bool KeptViews::open(const std::string &folder, uint32_t shareSeconds, std::string *why) {
    folder_ = folder;
    shareSeconds_ = shareSeconds;
    dir_ = private_files::OpenFolder(folder, why);
    return dir_ >= 0;
}

bool KeptViews::load(std::size_t i, std::time_t now, InstanceView *view, std::vector<std::string> *warnings) const {
    if (dir_ < 0 || i >= keys_.size())
        return false;
    std::string name = FileOf(keys_[i]);
    std::string bytes;
    std::string why;
    switch (private_files::ReadFile(dir_, name, kMaxKeptFile, &bytes)) {
    case private_files::ReadResult::Read:
        break;
    case private_files::ReadResult::Refused:
        why = HostText("another user's file, or others may read it");
        break;
    case private_files::ReadResult::TooLarge:
        why = HostText("too large");
        break;
    default:
        return false;
    }
    Fields fields;
    std::time_t fetched = 0;
    std::vector<std::string> words;
    if (why.empty() && DecodeKeptView(bytes, keys_[i], now, &fields, &fetched, &why, &words)) {
        if (now - fetched > kKeptLifetime) {
            private_files::RemoveFile(dir_, name); // too old to mean anything
            return false;
        }
        // Asked of the catalog again, each word's translation is noted as
        // slot 0 notes a module's: only what the catalog itself gives.
        for (const std::string &word : words) {
            char translated[kMaxValueSize];
            TranslateText(word.c_str(), translated, sizeof translated);
        }
        last_[i] = {fields, fetched};
        view->fields = std::move(fields);
        view->fetched = fetched;
        // Ok while the module would not have asked again yet; else stale
        // until the first download of this run.
        view->error = now - fetched < periods_[i] ? std::string() : HostText("waiting for the first download");
        return true;
    }
    if (!why.empty()) {
        char text[1024];
        std::snprintf(text, sizeof text, HostText("warning: the kept values of [%s] in %s are ignored: %s"),
                      view->name.c_str(), (folder_ + "/" + name).c_str(), why.c_str());
        warnings->push_back(text);
    }
    return false;
}

void KeptViews::save(std::size_t i, const InstanceView &view) const {
    if (dir_ < 0 || i >= keys_.size() || view.fields.empty())
        return;
    // The same values as the file's, kept less than the share time ago: a
    // shared reply may well have brought them, and the file already says
    // as much. A one-shot run every minute then writes (and syncs) once
    // per share time, not every run.
    Kept &last = last_[i];
    if (view.fields == last.fields && view.fetched >= last.fetched &&
        view.fetched - last.fetched < static_cast<std::time_t>(shareSeconds_))
        return;
    // A failed write leaves the last file as it was: nothing to tell the bar.
    if (private_files::WriteFile(dir_, FileOf(keys_[i]), EncodeKeptView(keys_[i], view)))
        last = {view.fields, view.fetched};
}

void KeptViews::enter(std::size_t i, bool askAgain) const {
    if (i < keys_.size())
        HTTPClntSetCacheTag(CacheTagOf(keys_[i]).c_str(), askAgain ? HTTP_CACHE_ASK_AGAIN : 0);
}

void KeptViews::failed(std::size_t i) const {
    if (i < keys_.size() && !repliesFolder_.empty())
        HTTPClntForgetCache(repliesFolder_.c_str(), CacheTagOf(keys_[i]).c_str());
}

bool ForgetKeptViews(const std::string &folder, const KeptKey *key) {
    std::string why;
    int dir = private_files::OpenFolder(folder, &why);
    if (dir < 0)
        return false;
    if (key != nullptr) {
        private_files::RemoveFile(dir, FileOf(*key));
    } else {
        for (const std::string &name : private_files::ListFiles(dir)) {
            if (private_files::IsHashedName(name))
                private_files::RemoveFile(dir, name);
        }
    }
    close(dir);
    return true;
}
