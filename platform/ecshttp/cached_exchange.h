// One request as the API hands it out: a download (HttpConnection) or a
// reply answered from the cache, or first a wait for the process that is
// downloading the same reply. A download whose reply can be kept is
// recorded as its body is read and stored once it is complete; a 304 to a
// conditional request hands out the kept reply. The API layer holds
// `mutex` around every call.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "connection_settings.h"
#include "field_list.h"
#include "http_connection.h"
#include "reply_cache.h"

namespace ecshttp {

class Exchange {
  public:
    // HTTP_OK and *exchange set, or the code of the failure.
    [[nodiscard]] static uint32_t open(const char *url, const std::vector<Field> *headers,
                                       const ConnectionSettings &settings, std::shared_ptr<Exchange> *exchange);
    Exchange(const Exchange &) = delete;
    Exchange &operator=(const Exchange &) = delete;

    uint32_t wait(uint32_t waitUnits);
    uint32_t read(void *buffer, uint32_t size, uint32_t *count);
    uint32_t statusCode(uint32_t *status) const;
    uint32_t statusLine(char *buffer, uint32_t size) const;
    // The descriptor whose readability ends a wait early (the cancel's),
    // for the download now and any that starts later; -1 for none.
    void setWake(int fd);
    // A field of the reply's head, also of a kept reply.
    uint32_t responseField(const char *name, char *buffer, uint32_t size) const;

    std::mutex mutex;

  private:
    using Clock = std::chrono::steady_clock;
    enum class Mode {
        Live,    // a download; recorded when cache_ is set
        Waiting, // for the lock of a process downloading the same reply
        Replay,  // the kept reply
        Failed,  // the wait for the lock ran out of time: outcome_
    };

    Exchange() = default;
    uint32_t start(const char *url, const std::vector<Field> *headers, const ConnectionSettings &settings);
    // With the entry's lock held: the kept reply when another process just
    // brought it, else the download (conditional when a stale one is kept).
    uint32_t locked();
    uint32_t startLive(const std::vector<Field> *extra);
    // What a download's end means for the cache: kept, renewed by a 304
    // (then handed out instead), or neither.
    uint32_t afterLive(uint32_t code);
    void replay(CachedReply reply);
    uint32_t replayState() const;

    std::string url_;
    std::vector<Field> fields_;
    bool hasFields_ = false;
    ConnectionSettings settings_{};
    Clock::time_point giveUpAt_;

    std::unique_ptr<ReplyCache> cache_; // null: nothing is kept
    uint32_t shareSeconds_ = 0;
    bool askAgain_ = false; // a refresh: no kept reply counts as fresh
    std::string key_;
    bool haveStale_ = false; // stale_ holds a kept reply with a validator
    CachedReply stale_;

    Mode mode_ = Mode::Live;
    uint32_t outcome_ = 0; // Failed
    std::shared_ptr<HttpConnection> live_;
    int wakeFd_ = -1; // handed to every download this exchange starts
    bool recording_ = false;
    std::string recorded_;  // the body read so far, while recording_
    bool delivered_ = false; // some body of the download was handed out
    bool ended_ = false;     // afterLive has seen the end

    CachedReply reply_; // Replay
    std::size_t replayed_ = 0;
};

} // namespace ecshttp
