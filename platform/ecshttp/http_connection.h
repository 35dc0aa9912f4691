// One HTTP GET over libcurl's multi interface: its own multi handle, a
// fixed ring of unread body bytes (the transfer is paused while it is
// full) and the final status line. The API layer holds `mutex` around
// every call.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "body_buffer.h"
#include "download_slots.h"
#include "field_list.h"
#include "connection_settings.h"

namespace ecshttp {

// The value of the first header line of head ("Name: value\n" lines)
// named name, regardless of case, cut to size; false without one.
bool HeadField(std::string_view head, const char *name, char *buffer, uint32_t size);

class HttpConnection {
  public:
    // HTTP_OK and *connection set, or the code of the failure. headers is
    // nullptr for a request without fields of its own.
    [[nodiscard]] static uint32_t open(const char *url, const std::vector<Field> *headers,
                                       const ConnectionSettings &settings,
                                       std::shared_ptr<HttpConnection> *connection);
    ~HttpConnection();
    HttpConnection(const HttpConnection &) = delete;
    HttpConnection &operator=(const HttpConnection &) = delete;

    uint32_t wait(uint32_t waitUnits);
    // A descriptor whose readability also ends a wait (-1: none).
    void setWake(int fd) { wakeFd_ = fd; }
    uint32_t read(void *buffer, uint32_t size, uint32_t *count);
    uint32_t statusCode(uint32_t *status) const;
    uint32_t statusLine(char *buffer, uint32_t size) const;
    // The header lines of the final response, each ending in "\n", CR removed.
    const std::string &head() const { return head_; }
    // The value of the final head's field name (HeadField), once the reply is complete.
    uint32_t responseField(const char *name, char *buffer, uint32_t size) const;

    std::mutex mutex;

  private:
    using Clock = std::chrono::steady_clock;

    HttpConnection();
    uint32_t start(const char *url, const std::vector<Field> *headers, const ConnectionSettings &settings);
    // Makes the libcurl handles and starts the transfer, once a slot is held.
    uint32_t begin();
    bool awaitTurn(Clock::time_point waitEnd);
    // Forgets a wake descriptor its owner has closed; true when it did.
    bool dropClosedWake();
    void perform();
    void finish(uint32_t outcome);
    bool stalled(Clock::time_point now) const;
    bool headKnown() const;
    Clock::duration stallLimit() const;
    void resumeIfRoom();
    // What a caller sees when no body bytes are waiting.
    uint32_t outcomeOrIdle() const;

    // Bytes from the server, header bytes included, refresh the stall
    // clock: the kernel counts what each of the transfer's sockets received.
    void noteBytesReceived(Clock::time_point now);
    static curl_socket_t onOpenSocket(void *self, curlsocktype purpose, curl_sockaddr *address);
    static int onCloseSocket(void *self, curl_socket_t socket);

    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static int onRequestReady(void *self, char *, char *, int, int);
    void headerLine(const char *data, size_t n);

    std::string url_;
    ConnectionSettings settings_;
    DownloadTurn turn_;    // a slot of the process's downloads, or a place in their queue
    bool started_ = false; // begin() ran
    CURL *easy_ = nullptr;
    CURLM *multi_ = nullptr;
    bool inMulti_ = false;
    curl_slist *headers_ = nullptr;

    BodyBuffer body_;
    bool paused_ = false; // a chunk was refused: the transfer waits for room

    bool finished_ = false;
    uint32_t outcome_ = 0; // HTTP_COMPLETE or an error code, once finished_
    long responseCode_ = 0; // the final status code, kept when the handles go at the finish
    bool callbackOutOfMemory_ = false;

    std::string statusLine_;  // of the last response that was not interim
    bool atHeadStart_ = true; // the next header line starts a response head
    std::string head_;        // of the last response that was not interim
    bool inFinalHead_ = false;

    std::chrono::milliseconds connectTimeout_{0};
    std::chrono::milliseconds stallTimeout_{0};
    bool connecting_ = true; // no request is under way on an open connection
    bool readingHead_ = false; // a request was sent and no body byte has come
    Clock::time_point lastActivity_;
    struct OpenSocket {
        curl_socket_t socket;
        uint64_t received; // bytes the kernel had received at the last look
    };
    std::vector<OpenSocket> sockets_; // those libcurl opened and has not closed
    Clock::time_point giveUpAt_; // the end of the whole download's time
    int openErrno_ = 0;          // why the socket callback could not make a socket
    int wakeFd_ = -1;            // the caller's: readable when a wait should end early
    bool bodyStarted_ = false;   // a body byte came, so the final head is in
};

} // namespace ecshttp
