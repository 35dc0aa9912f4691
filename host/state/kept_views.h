// The last good view of every instance, kept on disk under
// $XDG_STATE_HOME/infohost/ (~/.local/state/infohost/) so that a restart, a
// login while offline or a one-shot run after a failed download still shows
// the values, marked with their age. One file per instance's module and
// settings (mode 0600, folder 0700, written whole or not at all); a file
// that cannot be trusted is ignored with a warning, and a view older than
// a week is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "config.h"
#include "output.h"
#include "plugin.h"

constexpr std::size_t kMaxKeptFile = 256 * 1024;   // bytes of one kept view
constexpr std::size_t kMaxKeptFields = 1024;
constexpr std::time_t kKeptLifetime = 7 * 24 * 3600; // seconds; older views are dropped

// The folder of the kept views: $XDG_STATE_HOME/infohost, else
// ~/.local/state/infohost; empty when neither is known.
std::string KeptViewFolder();

// What identifies an instance's kept view: its module and settings (the
// file name and the cache tag come from it), and the display preferences
// its values were made with (a view made for other units is not shown).
struct KeptKey {
    std::string instance; // module and settings
    std::string display;  // units and suffix
};
KeptKey KeptKeyOf(const InstanceConfig &instance, const DisplayPrefs &prefs);
// The instance's tag in the reply cache.
std::string CacheTagOf(const KeptKey &key);

class KeptViews {
  public:
    KeptViews() = default;
    ~KeptViews();
    KeptViews(const KeptViews &) = delete;
    KeptViews &operator=(const KeptViews &) = delete;

    // Opens (makes) the folder; false with the reason, and nothing is kept.
    // shareSeconds: the run's [network] share.
    bool open(const std::string &folder, uint32_t shareSeconds, std::string *why);
    // The instances, by index as the run numbers them.
    void add(KeptKey key, std::time_t period) {
        keys_.push_back(std::move(key));
        periods_.push_back(period);
        last_.emplace_back();
    }

    // Instance i's kept view put into *view as it shows before the first
    // download: ok while younger than its module's update period, else
    // stale. False when there is none (a warning for one that cannot be
    // trusted, which stays as it is).
    bool load(std::size_t i, std::time_t now, InstanceView *view, std::vector<std::string> *warnings) const;
    // Keeps instance i's view (its fields and when they came). Safe from
    // the workers' threads at once.
    void save(std::size_t i, const InstanceView &view) const;
    // Instance i's worker is about to ask: its thread's cache tag, and
    // whether a shared reply may answer (not for a re-created instance: a
    // retry or a refresh asks the server).
    void enter(std::size_t i, bool askAgain) const;
    // Instance i's update failed: the shared replies it was answered with
    // go, since a 200 it could not read (a captive portal's page) would
    // otherwise answer the next one-shot run and the other bars again.
    void failed(std::size_t i) const;
    // The reply cache's folder, empty when nothing is shared.
    void shareFolder(std::string repliesFolder) { repliesFolder_ = std::move(repliesFolder); }

  private:
    std::string folder_;
    std::string repliesFolder_;
    int dir_ = -1;
    std::vector<KeptKey> keys_;
    std::vector<std::time_t> periods_;
    uint32_t shareSeconds_ = 0;
    // What instance i's file holds, as loaded or last saved; slot i is used
    // by instance i's worker alone (and by load before the workers start).
    struct Kept {
        Fields fields;
        std::time_t fetched = 0;
    };
    mutable std::vector<Kept> last_;
};

// A module's own update period in seconds, 0 when it is not known.
std::time_t UpdatePeriodOf(const std::string &module);

// The kept view's bytes, and back; Decode false with why for anything that
// is not such a file for key.
std::string EncodeKeptView(const KeptKey &key, const InstanceView &view);
// words: the module's own texts of its translated keys and values.
[[nodiscard]] bool DecodeKeptView(const std::string &bytes, const KeptKey &key, std::time_t now, Fields *fields,
                                  std::time_t *fetched, std::string *why, std::vector<std::string> *words = nullptr);

// Removes the kept view of key from folder (every kept view for null).
bool ForgetKeptViews(const std::string &folder, const KeptKey *key);
