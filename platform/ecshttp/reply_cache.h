// The reply cache: complete 200 replies kept as files of the user alone
// under one folder, so that every process of the user that asks for the
// same request within the share time (or the server's own Cache-Control
// max-age or Expires) is answered without the network. An entry is keyed
// by the method, the URL and the request's fields; its file holds that key
// (a different key under the same name is a miss), the tag of the process
// that asked (so one instance's replies can be forgotten), the time it
// came, the server's lifetime, the final status line and head, and the
// body. Entries are read back as untrusted bytes: a cut or foreign file is
// a miss. One lock per entry (a byte of the folder's lock file) makes two
// processes that need the same reply at once download it once.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "field_list.h"

namespace ecshttp {

constexpr std::size_t kMaxCachedBody = 4u << 20;   // bytes; a longer reply is not kept
constexpr std::size_t kMaxCachedHead = 64u << 10;  // bytes of status line and header lines
constexpr std::size_t kMaxCachedKey = 16u << 10;   // bytes of method, URL and fields
constexpr std::size_t kMaxCachedTag = 255;         // bytes
constexpr uint64_t kDefaultCacheBound = 16u << 20; // bytes of all entries together

struct CacheSettings {
    std::string folder;     // empty: no cache
    uint32_t shareSeconds;  // fresh for this long when the server says nothing; 0: no cache
    uint64_t boundBytes;    // all entries together, oldest out
};

// The cache settings for later opens (HTTPClntSetCache).
CacheSettings CurrentCacheSettings();

// The calling thread's tag, stored in the entries it writes.
const std::string &CurrentCacheTag();
// The calling thread takes no kept reply as fresh (HTTP_CACHE_ASK_AGAIN).
bool CacheAsksAgain();

struct CachedReply {
    std::string key;
    std::string tag;
    std::time_t stored = 0;    // wall clock, when it came (or was last confirmed)
    long long lifetime = -1;   // seconds the server gave, -1: none
    std::string statusLine;    // without CR LF
    std::string head;          // the header lines, each ending in "\n", CR removed
    std::string body;
};

// "GET\nURL\nkey: value\n..." for the request.
std::string RequestKey(std::string_view url, const std::vector<Field> *fields);
// The entry's file name for a key: 32 hexadecimal digits.
std::string EntryName(std::string_view key);

// The entry's bytes, and back. Decode is false for anything that is not an
// entry of exactly this layout.
std::string EncodeReply(const CachedReply &reply);
[[nodiscard]] bool DecodeReply(std::string_view bytes, CachedReply *reply);

// The value of the first header line name (any case) of head; empty when absent.
std::string HeadValue(std::string_view head, std::string_view name);
// The server's lifetime in seconds for a reply with this head that came at
// now: max-age, else Expires - Date; -1 when it gives none. *keep false for
// no-store.
long long ServerLifetime(std::string_view head, std::time_t now, bool *keep);
// Fresh at now: younger than its lifetime, else than share seconds.
bool IsFresh(const CachedReply &reply, std::time_t now, uint32_t shareSeconds);

// Why an entry was not used, for the warning callback.
enum CacheWarning : uint32_t {
    kCacheDamaged = 1, // cut short, or not an entry
    kCacheForeign = 2, // another user's file, or readable by others
};

// One open of the cache folder for one request.
class ReplyCache {
  public:
    explicit ReplyCache(const CacheSettings &settings);
    ~ReplyCache(); // releases the lock
    ReplyCache(const ReplyCache &) = delete;
    ReplyCache &operator=(const ReplyCache &) = delete;

    bool usable() const { return dir_ >= 0; }
    // The entry for key, when there is a readable one; warns of a damaged
    // or foreign one.
    bool find(const std::string &key, CachedReply *reply);
    // The entry's lock, without waiting; true when this open holds it (also
    // when locks cannot be had at all: then every process downloads).
    bool tryLock(const std::string &key);
    void unlock();
    // Writes the entry, then removes the oldest entries past the bound.
    void store(const CachedReply &reply);

  private:
    void trim();
    void warn(uint32_t reason, const std::string &name);

    CacheSettings settings_;
    int dir_ = -1;
    int lockFd_ = -1;
    bool locked_ = false;
    bool warned_ = false;
    off_t lockSlot_ = 0;
};

// Removes the entries with this tag (every entry for an empty tag) from
// folder; false when the folder cannot be opened.
bool ForgetCachedReplies(const std::string &folder, const std::string &tag);

// Reports a warning to the callback the host set, if any.
void WarnOfCacheEntry(uint32_t reason, const std::string &name);

} // namespace ecshttp
