/*
 * Turns replies into checked files and back, and decides how long each may be used.
 * ReplyCache::find maps the request key to a file name, reads at most a fixed size and accepts
 * only a full decode whose key matches; it does not judge age, which is left to IsFresh.
 * ReplyCache::store encodes, writes and then trims the folder to its bound. The lifetime that
 * ServerLifetime draws from a head is what IsFresh compares later. Everything in ReplyCache works
 * through the folder descriptor from the constructor: while that is negative, find misses, store
 * does nothing and tryLock reports success.
 */
#include "reply_cache.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ascii.h"
#include "private_files.h"

namespace ecshttp {

namespace {

constexpr std::string_view kMagic = "ecshttp-reply 1\n";
constexpr const char *kLockFile = "locks";
constexpr off_t kLockSlots = 65536; // bytes of the lock file, one per entry name's slot
// The line of numbers fits in the 160 bytes: seven numbers of at most 20 characters and seven
// separators make 147.
constexpr std::size_t kMaxEntryBytes = kMagic.size() + 160 + kMaxCachedKey + kMaxCachedTag + kMaxCachedHead + kMaxCachedBody;

bool IsEntryName(const std::string &name) { return private_files::IsHashedName(name); }

// Reads one decimal number (a minus sign allowed when negative is) up to
// the separator; false when the text is anything else.
bool TakeNumber(std::string_view *text, char separator, long long *number, bool negative = false) {
    // 20 characters is the longest long long, "-9223372036854775808". The cap only bounds the
    // text; from_chars still reports values out of range.
    std::size_t end = text->find(separator);
    if (end == std::string_view::npos || end == 0 || end > 20)
        return false;
    std::string_view digits = text->substr(0, end);
    if (!negative && digits[0] == '-')
        return false;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), *number);
    // The number must fill the whole field, so "12x" fails, and so does "+5", because from_chars
    // takes no plus sign.
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        return false;
    text->remove_prefix(end + 1);
    return true;
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

// The seconds of a "max-age=N" directive of a Cache-Control value, or -1;
// *noStore and *noCache for those directives.
long long MaxAge(std::string_view control, bool *noStore, bool *noCache) {
    long long age = -1;
    while (!control.empty()) {
        std::size_t comma = control.find(',');
        std::string item = Trimmed(control.substr(0, comma));
        control = comma == std::string_view::npos ? std::string_view() : control.substr(comma + 1);
        std::string lower = item;
        for (char &c : lower)
            c = AsciiLower(c);
        if (lower == "no-store")
            *noStore = true;
        else if (lower == "no-cache")
            *noCache = true;
        else if (lower.rfind("max-age=", 0) == 0) {
            std::string_view digits = std::string_view(lower).substr(8);
            // The size test keeps a lone quote, which is both front and back, from being cut as a
            // pair.
            if (!digits.empty() && digits.front() == '"' && digits.back() == '"' && digits.size() >= 2)
                digits = digits.substr(1, digits.size() - 2);
            long long n = 0;
            auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            // A later valid max-age replaces an earlier one; a malformed one leaves age as it was.
            if (ec == std::errc() && ptr == digits.data() + digits.size() && n >= 0)
                age = n;
            else if (ec == std::errc::result_out_of_range)
                age = 0x7fffffff;
        }
    }
    return age;
}

} // namespace

// Fields enter the key in the order given and with their case unchanged, so the same fields in
// another order make another entry.
std::string RequestKey(std::string_view url, const std::vector<Field> *fields) {
    std::string key = "GET\n";
    key.append(url);
    key += '\n';
    if (fields != nullptr) {
        for (const Field &field : *fields)
            key += field.key + ": " + field.value + '\n';
    }
    return key;
}

std::string EntryName(std::string_view key) { return private_files::HashedName(key); }

std::string EncodeReply(const CachedReply &reply) {
    std::string out(kMagic);
    // The order here is the order in which DecodeReply takes the numbers; change both together,
    // and kMagic with them, so that older files are refused. A line may read "1700000000 60 40 3
    // 15 200 5000": time, lifetime, then the lengths of key, tag, status line, head and body.
    for (long long n : {static_cast<long long>(reply.stored), reply.lifetime, static_cast<long long>(reply.key.size()),
                        static_cast<long long>(reply.tag.size()), static_cast<long long>(reply.statusLine.size()),
                        static_cast<long long>(reply.head.size()), static_cast<long long>(reply.body.size())}) {
        out += std::to_string(n);
        out += ' ';
    }
    // Each number was followed by a space; the last one becomes the newline that DecodeReply
    // expects after the body length.
    out.back() = '\n';
    out += reply.key;
    out += reply.tag;
    out += reply.statusLine;
    out += reply.head;
    out += reply.body;
    return out;
}

bool DecodeReply(std::string_view bytes, CachedReply *reply) {
    // For input shorter than the magic, substr gives a shorter view that compares unequal, so
    // remove_prefix below never runs past the end.
    if (bytes.substr(0, kMagic.size()) != kMagic)
        return false;
    bytes.remove_prefix(kMagic.size());
    long long stored = 0, lifetime = 0, key = 0, tag = 0, status = 0, head = 0, body = 0;
    if (!TakeNumber(&bytes, ' ', &stored) || !TakeNumber(&bytes, ' ', &lifetime, true) ||
        !TakeNumber(&bytes, ' ', &key) || !TakeNumber(&bytes, ' ', &tag) || !TakeNumber(&bytes, ' ', &status) ||
        !TakeNumber(&bytes, ' ', &head) || !TakeNumber(&bytes, '\n', &body))
        return false;
    // Each length is held to its limit before the sum is formed, so the sum cannot overflow, and
    // TakeNumber has already refused negative lengths. The sum must equal the bytes left exactly:
    // a cut file and one with extra bytes both fail, and the substr offsets below stay in range.
    if (lifetime < -1 || key > static_cast<long long>(kMaxCachedKey) || tag > static_cast<long long>(kMaxCachedTag) ||
        status > static_cast<long long>(kMaxCachedHead) || head > static_cast<long long>(kMaxCachedHead) ||
        body > static_cast<long long>(kMaxCachedBody) ||
        static_cast<unsigned long long>(key + tag + status + head + body) != bytes.size())
        return false;
    // The parts lie end to end, so each offset is the sum of the lengths before it: with a key of
    // 40 bytes and a tag of 3 the status line starts at 43.
    std::string_view statusLine = bytes.substr(key + tag, status);
    if (statusLine.substr(0, 5) != "HTTP/" || statusLine.find_first_of("\r\n") != std::string_view::npos)
        return false;
    // *reply is written only from here on, after every check, so a failed decode leaves it
    // untouched.
    reply->stored = static_cast<std::time_t>(stored);
    reply->lifetime = lifetime;
    reply->key.assign(bytes.substr(0, key));
    reply->tag.assign(bytes.substr(key, tag));
    reply->statusLine.assign(statusLine);
    reply->head.assign(bytes.substr(key + tag + status, head));
    reply->body.assign(bytes.substr(key + tag + status + head));
    return true;
}

// Only the first line with the name counts, and an empty value looks the same as a missing line.
std::string HeadValue(std::string_view head, std::string_view name) {
    while (!head.empty()) {
        std::size_t end = head.find('\n');
        std::string_view line = head.substr(0, end);
        head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && AsciiEqualNoCase(line.substr(0, colon), name))
            return Trimmed(line.substr(colon + 1));
    }
    return {};
}

long long ServerLifetime(std::string_view head, std::time_t now, bool *keep) {
    bool noStore = false, noCache = false;
    long long age = MaxAge(HeadValue(head, "Cache-Control"), &noStore, &noCache);
    *keep = !noStore;
    // This comes before max-age is looked at, so "no-cache, max-age=60" gives 0, and IsFresh then
    // finds the entry stale even in the second it was stored.
    if (noCache)
        return 0; // kept, but asked again every time
    if (age < 0) {
        std::string expires = HeadValue(head, "Expires");
        if (!expires.empty()) {
            time_t until = curl_getdate(expires.c_str(), nullptr);
            std::string date = HeadValue(head, "Date");
            time_t sent = date.empty() ? -1 : curl_getdate(date.c_str(), nullptr);
            // Expires is measured against the server's own Date where there is one, so a
            // difference between the two clocks does not matter. Date 12:00:00 with Expires
            // 12:05:00 gives 300 whatever the local time is.
            if (sent < 0)
                sent = now;
            age = until < 0 || until <= sent ? 0 : static_cast<long long>(until - sent); // a bad date is the past
        }
    }
    if (age > 0) { // what it already aged on the way
        long long aged = 0;
        std::string value = HeadValue(head, "Age");
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), aged);
        // max-age=300 with "Age: 100" leaves 200. A missing or malformed Age changes nothing, and
        // an Age past the lifetime gives 0, not a negative number that would read as "none given".
        if (ec == std::errc() && ptr == value.data() + value.size() && aged > 0)
            age = std::max(0ll, age - aged);
    }
    return age;
}

bool IsFresh(const CachedReply &reply, std::time_t now, uint32_t shareSeconds) {
    if (now < reply.stored) // the clock went back: nothing says how old it is
        return false;
    long long lifetime = reply.lifetime >= 0 ? reply.lifetime : static_cast<long long>(shareSeconds);
    // The end is exclusive: stored at 1000 with a lifetime of 60, a reply is fresh at 1059 and
    // stale at 1060. A lifetime of 0 from the server is kept as 0 and does not fall back to
    // shareSeconds.
    return static_cast<long long>(now - reply.stored) < lifetime;
}

ReplyCache::ReplyCache(const CacheSettings &settings) : settings_(settings) {
    if (settings_.folder.empty() || settings_.shareSeconds == 0)
        return;
    std::string why;
    // A failure only leaves dir_ negative; the reason is dropped and requests go on without a
    // cache.
    dir_ = private_files::OpenFolder(settings_.folder, &why);
}

ReplyCache::~ReplyCache() {
    if (lockFd_ >= 0)
        close(lockFd_); // the lock goes with the descriptor
    if (dir_ >= 0)
        close(dir_);
}

bool ReplyCache::find(const std::string &key, CachedReply *reply) {
    if (dir_ < 0)
        return false;
    std::string name = EntryName(key);
    std::string bytes;
    switch (private_files::ReadFile(dir_, name, kMaxEntryBytes, &bytes)) {
    case private_files::ReadResult::Read:
        break;
    case private_files::ReadResult::Refused:
        warn(kCacheForeign, name);
        return false;
    case private_files::ReadResult::TooLarge:
        warn(kCacheDamaged, name);
        return false;
    // Other results, such as no file at all, are ordinary misses and give no warning.
    default:
        return false;
    }
    if (!DecodeReply(bytes, reply)) {
        warn(kCacheDamaged, name);
        return false;
    }
    // *reply is already overwritten here, so its contents count only when the result is true.
    return reply->key == key; // another request of the same name is a miss
}

void ReplyCache::warn(uint32_t reason, const std::string &name) {
    if (!warned_) // once, though the entry is looked at again under its lock
        WarnOfCacheEntry(reason, settings_.folder + "/" + name);
    warned_ = true;
}

// True means "go ahead and download", not that a lock is held: it is also the answer without a
// folder or without working locks. False means another open holds the slot and the caller may try
// again. The slot is worked out once, when the lock file is opened, so one object must keep to one
// key.
bool ReplyCache::tryLock(const std::string &key) {
    if (locked_)
        return true;
    if (dir_ < 0)
        return true;
    if (lockFd_ < 0) {
        lockFd_ = openat(dir_, kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat st {};
        // A lock file that is not a regular file of this user is not used; O_NOFOLLOW has already
        // refused a symbolic link.
        if (lockFd_ >= 0 && (fstat(lockFd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
            close(lockFd_);
            lockFd_ = -1;
        }
        if (lockFd_ < 0) {
            locked_ = true; // no locks to be had: this process downloads on its own
            return true;
        }
        std::string name = EntryName(key);
        // The first 8 hexadecimal digits modulo 65536 pick the byte: "0001002a..." gives 0x2a,
        // byte 42. Two entries may share a slot; they then exclude each other needlessly, but
        // nothing else goes wrong.
        lockSlot_ = static_cast<off_t>(std::stoull(name.substr(0, 8), nullptr, 16) % kLockSlots);
    }
    // The zeroed structure matters: open-file-description locks require l_pid to be 0. The byte
    // need not exist, since a lock may lie past the end of the file.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = lockSlot_;
    lock.l_len = 1;
    // Open-file-description locks: each open holds its own, so two threads
    // of one process exclude each other as two processes do.
    if (fcntl(lockFd_, F_OFD_SETLK, &lock) == 0) {
        locked_ = true;
        return true;
    }
    if (errno != EAGAIN && errno != EACCES)
        locked_ = true; // locks do not work here
    return locked_;
}

// The descriptor stays open, so a later tryLock takes the same slot again without reopening the
// file.
void ReplyCache::unlock() {
    if (lockFd_ >= 0 && locked_) {
        struct flock lock {};
        lock.l_type = F_UNLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = lockSlot_;
        lock.l_len = 1;
        fcntl(lockFd_, F_OFD_SETLK, &lock);
    }
    locked_ = false;
}

void ReplyCache::store(const CachedReply &reply) {
    if (dir_ < 0 || reply.key.size() > kMaxCachedKey || reply.head.size() > kMaxCachedHead ||
        reply.statusLine.size() > kMaxCachedHead || reply.body.size() > kMaxCachedBody)
        return;
    CachedReply kept = reply;
    // An overlong tag is cut, not refused, since DecodeReply would reject the entry otherwise.
    if (kept.tag.size() > kMaxCachedTag)
        kept.tag.resize(kMaxCachedTag);
    std::string bytes = EncodeReply(kept);
    if (bytes.size() > settings_.boundBytes)
        return; // it would push out everything else and still not fit
    if (private_files::WriteFile(dir_, EntryName(kept.key), bytes))
        trim();
}

void ReplyCache::trim() {
    struct Entry {
        std::string name;
        uint64_t size;
        struct timespec changed;
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
    for (std::string &name : private_files::ListFiles(dir_)) {
        struct stat st {};
        // The lock file has no entry name, so it is neither counted nor removed. Removing it would
        // split the locking: holders of the old file and openers of a new one would no longer
        // exclude each other.
        if (!IsEntryName(name) || fstatat(dir_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        total += static_cast<uint64_t>(st.st_size);
        entries.push_back({std::move(name), static_cast<uint64_t>(st.st_size), st.st_mtim});
    }
    if (total <= settings_.boundBytes)
        return;
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.changed.tv_sec != b.changed.tv_sec ? a.changed.tv_sec < b.changed.tv_sec
                                                    : a.changed.tv_nsec < b.changed.tv_nsec;
    });
    // Oldest first, only until the rest fits: with a bound of 100 and entries of 40, 30 and 50,
    // the first removal leaves 80 and the loop ends. A file that cannot be removed still counts,
    // so the next one goes instead.
    for (const Entry &entry : entries) {
        if (total <= settings_.boundBytes)
            break;
        if (private_files::RemoveFile(dir_, entry.name))
            total -= entry.size;
    }
}

bool ForgetCachedReplies(const std::string &folder, const std::string &tag) {
    std::string why;
    int dir = private_files::OpenFolder(folder, &why);
    if (dir < 0)
        return false;
    for (const std::string &name : private_files::ListFiles(dir)) {
        if (!IsEntryName(name))
            continue;
        // With a tag, entries that cannot be read or decoded stay, as their owner is unknown. An
        // empty tag skips the reading, so damaged entries go too.
        if (!tag.empty()) {
            std::string bytes;
            CachedReply reply;
            if (private_files::ReadFile(dir, name, kMaxEntryBytes, &bytes) != private_files::ReadResult::Read ||
                !DecodeReply(bytes, &reply) || reply.tag != tag)
                continue;
        }
        private_files::RemoveFile(dir, name);
    }
    close(dir);
    return true;
}

} // namespace ecshttp
