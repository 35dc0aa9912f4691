/*
 * Answers a request from a kept reply, from a download, or from a wait on another process's lock
 * followed by one of the two. start() picks the first mode; wait() moves Waiting on through
 * locked(), and afterLive(), which sees each result of the download, may turn Live into Replay.
 * The entry's lock is held from tryLock() until a fresh reply is found, the download fails to
 * open, or afterLive() sees its end. Progress depends on the caller: the lock is tried again only
 * in wait(), and the body is recorded only as read() hands it out.
 */
#include "cached_exchange.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <thread>

#include "ecshttp.h"
#include "request_headers.h"
#include "sized_text.h"
#include "url_check.h"

namespace ecshttp {

namespace {

constexpr std::chrono::milliseconds kWaitUnit{10};
constexpr std::chrono::milliseconds kLockPoll{10}; // how often a waiting request looks at the lock
constexpr uint32_t kStatusOk = 200;
constexpr uint32_t kStatusNotModified = 304;

// The three digits after the first space, or 0 when they are not there. "HTTP/1.1 200 OK" has its
// space at 8, so indexes 9 to 11 build 2, 20, 200; "HTTP/2 20" is too short and gives 0.
uint32_t StatusCodeOf(const std::string &line) {
    std::size_t space = line.find(' ');
    if (space == std::string::npos || line.size() < space + 4)
        return 0;
    uint32_t code = 0;
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        code = code * 10 + static_cast<uint32_t>(line[i] - '0');
    }
    return code;
}

} // namespace

// The exchange is handed over only when start() succeeds, so a failure leaves *exchange as it was.
uint32_t Exchange::open(const char *url, const std::vector<Field> *headers, const ConnectionSettings &settings,
                        std::shared_ptr<Exchange> *exchange) {
    std::shared_ptr<Exchange> made(new Exchange);
    uint32_t rc = made->start(url, headers, settings);
    if (rc == HTTP_OK)
        *exchange = std::move(made);
    return rc;
}

uint32_t Exchange::start(const char *url, const std::vector<Field> *headers, const ConnectionSettings &settings) {
    // Kept for later: an exchange that waits first opens its download with these settings long
    // after the caller's are gone.
    settings_ = settings;
    // Counted from the open and checked only while waiting for the lock.
    giveUpAt_ = Clock::now() + std::chrono::milliseconds(settings.deadlineMs);
    CacheSettings cache = CurrentCacheSettings();
    // With caching off, cache_ stays null and mode_ stays Live, so later calls go straight to the
    // download.
    if (cache.folder.empty() || cache.shareSeconds == 0)
        return HttpConnection::open(url, headers, settings, &live_); // the wake comes later, by setWake
    // Must come before the copy below, since a std::string cannot be made from a null pointer.
    if (url == nullptr)
        return HTTP_BAD_URL;
    url_ = url;
    // Keeps "no list" apart from "an empty list", both for the key and for the download's open.
    hasFields_ = headers != nullptr;
    if (headers != nullptr)
        fields_ = *headers;
    cache_ = std::make_unique<ReplyCache>(cache);
    if (!cache_->usable()) {
        cache_.reset();
        // With cache_ null again, startLive() does not record and afterLive() passes codes
        // through.
        return startLive(nullptr);
    }
    shareSeconds_ = cache.shareSeconds;
    askAgain_ = CacheAsksAgain();
    key_ = RequestKey(url_, hasFields_ ? &fields_ : nullptr);
    CachedReply kept;
    // A fresh reply was asked for with exactly this URL and these fields,
    // which its download checked: the answer needs no libcurl at all.
    if (!askAgain_ && cache_->find(key_, &kept) && IsFresh(kept, std::time(nullptr), shareSeconds_)) {
        replay(std::move(kept));
        return HTTP_OK;
    }
    // What the download would refuse at its open is refused at this open,
    // also when another process's download answers it.
    std::string host;
    if (uint32_t rc = CheckUrl(url, &host); rc != HTTP_OK)
        return rc;
    // Built only for its return code, then freed whatever that code is; the download builds its
    // request from the fields themselves.
    curl_slist *list = nullptr;
    uint32_t rc = BuildRequestHeaders(fields_, &list);
    curl_slist_free_all(list);
    if (rc != HTTP_OK)
        return rc;
    if (cache_->tryLock(key_))
        return locked();
    mode_ = Mode::Waiting;
    return HTTP_OK;
}

// Looks the entry up a second time, because the lock's last holder may have stored it after
// start() looked. Returns HTTP_OK in every case; a failed open is kept in outcome_ for wait() and
// read() to report.
uint32_t Exchange::locked() {
    CachedReply kept;
    haveStale_ = false;
    if (cache_->find(key_, &kept)) {
        if (!askAgain_ && IsFresh(kept, std::time(nullptr), shareSeconds_)) { // brought while this one waited
            cache_->unlock();
            replay(std::move(kept));
            return HTTP_OK;
        }
        haveStale_ = true;
        stale_ = std::move(kept);
    }
    std::vector<Field> conditions;
    if (haveStale_) {
        std::string etag = HeadValue(stale_.head, "ETag");
        std::string modified = HeadValue(stale_.head, "Last-Modified");
        if (!etag.empty())
            conditions.push_back({"If-None-Match", etag});
        if (!modified.empty())
            conditions.push_back({"If-Modified-Since", modified});
        // Without an ETag or Last-Modified there is nothing to make the request conditional with,
        // so the old reply is dropped from play and a plain download follows.
        haveStale_ = !conditions.empty();
    }
    uint32_t rc = startLive(conditions.empty() ? nullptr : &conditions);
    if (rc != HTTP_OK) {
        // Released at once, so another process waiting for this entry can try its own download.
        cache_->unlock();
        mode_ = Mode::Failed;
        outcome_ = rc;
    }
    return HTTP_OK; // a failure of the deferred open is the first wait's
}

uint32_t Exchange::startLive(const std::vector<Field> *extra) {
    mode_ = Mode::Live;
    recording_ = cache_ != nullptr;
    // The conditions go into a copy: fields_ stays the list that key_ was made from.
    std::vector<Field> fields = fields_;
    if (extra != nullptr)
        fields.insert(fields.end(), extra->begin(), extra->end());
    uint32_t code = HttpConnection::open(url_.c_str(), hasFields_ || extra != nullptr ? &fields : nullptr, settings_, &live_);
    if (code == HTTP_OK && live_)
        live_->setWake(wakeFd_);
    return code;
}

void Exchange::setWake(int fd) {
    wakeFd_ = fd;
    if (live_)
        live_->setWake(fd);
}

// Takes the reply by value, so that afterLive() can move stale_ in. Whatever is needed from live_
// must be read before this call, which drops it.
void Exchange::replay(CachedReply reply) {
    reply_ = std::move(reply);
    replayed_ = 0;
    mode_ = Mode::Replay;
    live_.reset(); // its socket goes now
}

// An empty body is complete at once; with 10 bytes kept and 4 read the answer is HTTP_OK, with 10
// read HTTP_COMPLETE.
uint32_t Exchange::replayState() const {
    return replayed_ < reply_.body.size() ? uint32_t{HTTP_OK} : uint32_t{HTTP_COMPLETE};
}

// Acts once, at the first code that is an end, whether wait() or read() brings it; ended_ keeps a
// later call from storing or unlocking again. A failed download leaves status at 0, so nothing is
// stored and only the lock is released.
uint32_t Exchange::afterLive(uint32_t code) {
    if (cache_ == nullptr || ended_ || code == HTTP_OK || code == HTTP_NOTHING_YET)
        return code;
    ended_ = true;
    uint32_t status = 0;
    if (code == HTTP_COMPLETE)
        live_->statusCode(&status);
    std::time_t now = std::time(nullptr);
    bool keep = true;
    // Once body bytes were handed out, the kept reply can no longer take the download's place.
    if (status == kStatusNotModified && haveStale_ && !delivered_) {
        // The kept reply is still the one: renewed, and handed out.
        long long lifetime = ServerLifetime(live_->head(), now, &keep);
        stale_.stored = now;
        // A 304 that says nothing about lifetime leaves the stored one in force; only stored moves
        // to now.
        if (lifetime >= 0 || !HeadValue(live_->head(), "Cache-Control").empty())
            stale_.lifetime = lifetime;
        stale_.tag = CurrentCacheTag();
        cache_->store(stale_);
        cache_->unlock();
        replay(std::move(stale_));
        return replayState();
    }
    if (status == kStatusOk && recording_) {
        CachedReply fresh;
        fresh.lifetime = ServerLifetime(live_->head(), now, &keep);
        if (keep) {
            fresh.key = key_;
            fresh.tag = CurrentCacheTag();
            fresh.stored = now;
            fresh.head = live_->head();
            char line[1024];
            live_->statusLine(line, sizeof line);
            fresh.statusLine = line;
            // Moved, not copied; the clear below is still valid on the emptied string.
            fresh.body = std::move(recorded_);
            cache_->store(fresh);
        }
    }
    recorded_.clear();
    recording_ = false;
    cache_->unlock();
    return code;
}

// The lock is tried before either time limit is checked, so a wait of 0 units still gets one
// attempt, and a lock that has just come free is taken even at the deadline.
uint32_t Exchange::wait(uint32_t waitUnits) {
    const Clock::time_point waitEnd = Clock::now() + waitUnits * kWaitUnit;
    while (mode_ == Mode::Waiting) {
        if (cache_->tryLock(key_)) {
            locked();
            break;
        }
        Clock::time_point now = Clock::now();
        if (now >= giveUpAt_) { // the other download holds it past this one's deadline
            mode_ = Mode::Failed;
            outcome_ = HTTP_STALLED;
            break;
        }
        if (now >= waitEnd)
            return HTTP_NOTHING_YET;
        // Sleeps no further than the nearest limit: with 4 ms left of this wait, the step is 4 ms,
        // not 10.
        auto step = std::min<Clock::duration>({kLockPoll, waitEnd - now, giveUpAt_ - now});
        if (wakeFd_ >= 0) {
            // A post of the cancel ends this wait as it ends a download's.
            pollfd wake = {wakeFd_, POLLIN, 0};
            // Rounded up, because a rest of 0.4 ms cut to 0 would make poll return at once and the
            // loop spin.
            int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(step).count());
            if (poll(&wake, 1, ms) > 0 && (wake.revents & POLLIN) != 0)
                return HTTP_NOTHING_YET;
        } else {
            std::this_thread::sleep_for(step);
        }
    }
    switch (mode_) {
    case Mode::Replay:
        return replayState();
    case Mode::Failed:
        return outcome_;
    default:
        return afterLive(live_->wait(waitUnits));
    }
}

uint32_t Exchange::read(void *buffer, uint32_t size, uint32_t *count) {
    *count = 0;
    switch (mode_) {
    case Mode::Waiting:
        // No bytes and no error: reading does not try the lock, so the caller has to wait() to get
        // further.
        return HTTP_OK;
    case Mode::Failed:
        return outcome_;
    case Mode::Replay: {
        std::size_t n = std::min<std::size_t>(size, reply_.body.size() - replayed_);
        if (n == 0)
            return HTTP_COMPLETE;
        std::memcpy(buffer, reply_.body.data() + replayed_, n);
        replayed_ += n;
        *count = static_cast<uint32_t>(n);
        return HTTP_OK;
    }
    default:
        break;
    }
    uint32_t rc = live_->read(buffer, size, count);
    if (*count > 0) {
        delivered_ = true;
        if (recording_) {
            // Checked before appending, so recorded_ never exceeds kMaxCachedBody. The swap gives
            // its memory back, which clear() need not do, and recording does not resume for this
            // download.
            if (recorded_.size() + *count > kMaxCachedBody) {
                recording_ = false; // too long to keep
                std::string().swap(recorded_);
            } else {
                recorded_.append(static_cast<const char *>(buffer), *count);
            }
        }
    }
    // Comes after the recording, so that bytes arriving with the final code are in recorded_ when
    // it is stored.
    rc = afterLive(rc);
    // The download delivered nothing in this case, so the buffer is still free; the second call
    // ends in the Replay branch and goes no deeper.
    if (mode_ == Mode::Replay) // a 304 turned it into the kept reply
        return read(buffer, size, count);
    return rc;
}

uint32_t Exchange::statusCode(uint32_t *status) const {
    *status = 0;
    if (mode_ == Mode::Replay) {
        // As in statusLine() and responseField(), a kept reply shows its head only after its body
        // was read to the end.
        if (replayState() != HTTP_COMPLETE)
            return HTTP_INTERNAL;
        *status = StatusCodeOf(reply_.statusLine);
        return HTTP_OK;
    }
    if (mode_ != Mode::Live)
        return HTTP_INTERNAL;
    return live_->statusCode(status);
}

uint32_t Exchange::statusLine(char *buffer, uint32_t size) const {
    if (mode_ == Mode::Replay) {
        bool complete = replayState() == HTTP_COMPLETE;
        CopyCut(buffer, size, complete ? std::string_view(reply_.statusLine) : std::string_view());
        return complete ? HTTP_OK : HTTP_INTERNAL;
    }
    if (mode_ != Mode::Live)
        return HTTP_INTERNAL;
    return live_->statusLine(buffer, size);
}

uint32_t Exchange::responseField(const char *name, char *buffer, uint32_t size) const {
    if (mode_ == Mode::Replay) {
        bool found = replayState() == HTTP_COMPLETE && HeadField(reply_.head, name, buffer, size);
        return found ? uint32_t{HTTP_OK} : uint32_t{HTTP_INTERNAL};
    }
    if (mode_ != Mode::Live)
        return HTTP_INTERNAL;
    return live_->responseField(name, buffer, size);
}

} // namespace ecshttp
