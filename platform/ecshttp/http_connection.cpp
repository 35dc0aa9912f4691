#include "http_connection.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <new>

#include <linux/tcp.h> // tcp_info with the received byte count
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ascii.h"
#include "ecshttp.h"
#include "error_mapping.h"
#include "last_host.h"
#include "request_headers.h"
#include "sized_text.h"
#include "thread_memory.h"
#include "url_check.h"

namespace ecshttp {

namespace {

constexpr long kMaxRedirects = 5;
// The unit of HTTPClntWait. A caller that hands over a wake descriptor
// waits long and is woken by it; one without looks at its cancel signal
// between waits of a unit or so.
constexpr std::chrono::milliseconds kWaitUnit{10};
constexpr long long kLongestPollMs = 24LL * 3600 * 1000; // the deadline and stall bound every poll sooner
constexpr std::size_t kMaxHeadKept = 64 * 1024; // bytes of header lines kept for the reply cache

// One receive takes up to kReceiveBuffer bytes; libcurl hands them over in
// pieces of at most CURL_MAX_WRITE_SIZE and holds back the rest of a
// receive when a piece is refused. The ring holds two receives, and the
// transfer resumes once a whole receive fits again, so a held receive is
// replayed at once and the transfer is paused at most once per fill.
// Measured side by side on 50 MB (receives of 16, 32, 64, 128 and 256
// KiB): 32 and 64 KiB were the fastest, 128 and 256 some 10 % slower, and
// every download under way touches its ring and receive buffer, so the
// smaller sizes also keep many downloads at once small.
constexpr std::size_t kReceiveBuffer = 64 * 1024;
constexpr std::size_t kUnreadBody = 2 * kReceiveBuffer;
// The ring's first storage: most replies (a report, a forecast) fit, and
// only a larger one grows it, up to kUnreadBody.
constexpr std::size_t kFirstRing = 16 * 1024;
static_assert(kUnreadBody >= kReceiveBuffer && kReceiveBuffer >= CURL_MAX_WRITE_SIZE);

std::once_flag curlInitOnce;
CURLcode curlInitResult = CURLE_FAILED_INIT;

bool CurlReady() {
    std::call_once(curlInitOnce, [] { curlInitResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return curlInitResult == CURLE_OK;
}

// The status code of a status line "HTTP/x.y nnn ...", or -1.
int StatusOf(std::string_view line) {
    if (line.substr(0, 5) != "HTTP/")
        return -1;
    std::size_t space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4)
        return -1;
    int code = 0;
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return -1;
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

} // namespace

HttpConnection::HttpConnection() : body_(kUnreadBody, kFirstRing) {}

uint32_t HttpConnection::open(const char *url, const std::vector<Field> *headers, const ConnectionSettings &settings,
                              std::shared_ptr<HttpConnection> *connection) {
    std::shared_ptr<HttpConnection> made(new HttpConnection);
    uint32_t rc = made->start(url, headers, settings);
    if (rc == HTTP_OK)
        *connection = std::move(made);
    return rc;
}

uint32_t HttpConnection::start(const char *url, const std::vector<Field> *headers, const ConnectionSettings &settings) {
    std::string host, port;
    if (uint32_t rc = CheckUrl(url, &host, &port); rc != HTTP_OK)
        return rc;
    NoteLastHost(host, port);
    if (uint32_t rc = BuildRequestHeaders(headers ? *headers : std::vector<Field>{}, &headers_); rc != HTTP_OK)
        return rc;
    if (!CurlReady())
        return HTTP_INTERNAL;
    if (IsReservedInvalidName(host)) {
        finish(HTTP_HOST_NOT_FOUND); // reported by the first wait, as any failed look-up is
        return HTTP_OK;
    }
    url_ = url;
    settings_ = settings;
    // Without a free slot the transfer begins at a later wait, when this
    // download's turn comes.
    return turn_.take() ? begin() : uint32_t{HTTP_OK};
}

uint32_t HttpConnection::begin() {
    started_ = true;
    const ConnectionSettings &settings = settings_;
    if (!body_.reserve())
        return HTTP_NO_MEMORY;
    errno = 0;
    easy_ = curl_easy_init();
    multi_ = curl_multi_init(); // makes its wake-up pair of sockets
    if (easy_ == nullptr || multi_ == nullptr)
        return errno == EMFILE || errno == ENFILE ? uint32_t{HTTP_NO_DESCRIPTORS} : uint32_t{HTTP_NO_MEMORY};

    connectTimeout_ = std::chrono::milliseconds(settings.connectMs);
    stallTimeout_ = std::chrono::milliseconds(settings.stallMs);
    lastActivity_ = Clock::now();
    giveUpAt_ = lastActivity_ + std::chrono::milliseconds(settings.deadlineMs);

    bool ok = curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str()) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
              // HTTP/1.1 only: HTTP/2 has no status line to hand out as sent.
              curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectMs)) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, static_cast<long>(kReceiveBuffer)) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpConnection::onBody) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpConnection::onHeader) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &HttpConnection::onRequestReady) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_OPENSOCKETFUNCTION, &HttpConnection::onOpenSocket) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_OPENSOCKETDATA, this) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_CLOSESOCKETFUNCTION, &HttpConnection::onCloseSocket) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_CLOSESOCKETDATA, this) == CURLE_OK &&
              curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this) == CURLE_OK &&
              // libcurl keeps a copy; with none set it reads the environment's
              (settings.proxy.empty() || curl_easy_setopt(easy_, CURLOPT_PROXY, settings.proxy.c_str()) == CURLE_OK);
    if (!ok)
        return HTTP_INTERNAL;
#if LIBCURL_VERSION_NUM >= 0x075700
    // A close does not wait for a look-up that the name server never
    // answers: the resolver thread is left to end on its own. A library
    // older than its headers refuses the option, and closes wait as before.
    (void)curl_easy_setopt(easy_, CURLOPT_QUICK_EXIT, 1L);
#endif

    CURLMcode mc = curl_multi_add_handle(multi_, easy_);
    if (mc != CURLM_OK)
        return mc == CURLM_OUT_OF_MEMORY ? HTTP_NO_MEMORY : HTTP_INTERNAL;
    inMulti_ = true;
    perform(); // under way before the first wait
    return HTTP_OK;
}

bool HttpConnection::dropClosedWake() {
    if (wakeFd_ < 0 || fcntl(wakeFd_, F_GETFD) >= 0)
        return false;
    wakeFd_ = -1; // closed by its owner
    return true;
}

// Waits until this download's turn comes (true), the wait's end or the
// caller's wake descriptor (false).
bool HttpConnection::awaitTurn(Clock::time_point waitEnd) {
    bool released = false;
    while (!turn_.take()) {
        if (!released) { // the request's preparation went deep; the wait may be long
            ReleaseUnusedStack();
            released = true;
        }
        Clock::time_point now = Clock::now();
        if (now >= waitEnd)
            return false;
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(waitEnd - now).count();
        if (turn_.waitFd() < 0) // no descriptor of its own: look again every wait unit
            ms = std::min<long long>(ms, kWaitUnit.count());
        ms = std::clamp<long long>(ms, 1, kLongestPollMs);
        pollfd waits[2] = {{turn_.waitFd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(waits, 2, static_cast<int>(ms)) > 0 && waits[1].revents != 0)
            return false; // the caller has something to look at
    }
    return true;
}

HttpConnection::~HttpConnection() {
    if (inMulti_)
        curl_multi_remove_handle(multi_, easy_);
    if (easy_ != nullptr)
        curl_easy_cleanup(easy_);
    if (multi_ != nullptr)
        curl_multi_cleanup(multi_);
    curl_slist_free_all(headers_);
}

void HttpConnection::finish(uint32_t outcome) {
    if (finished_)
        return;
    finished_ = true;
    outcome_ = outcome;
    if (inMulti_) {
        curl_multi_remove_handle(multi_, easy_); // also drops a stalled connection
        inMulti_ = false;
    }
    // What is left to hand out is ours (the unread body, the status line
    // and head): libcurl's handles, buffers and sockets go now, and the
    // next download may begin while this body is read.
    if (easy_ != nullptr) {
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &responseCode_);
        curl_easy_cleanup(easy_);
        easy_ = nullptr;
    }
    if (multi_ != nullptr) {
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
    }
    turn_.giveBack();
}

void HttpConnection::perform() {
    if (finished_)
        return;
    int running = 0;
    CURLMcode mc = curl_multi_perform(multi_, &running);
    if (mc != CURLM_OK) {
        finish(mc == CURLM_OUT_OF_MEMORY ? uint32_t{HTTP_NO_MEMORY} : uint32_t{HTTP_INTERNAL});
        return;
    }
    int queued = 0;
    while (CURLMsg *msg = curl_multi_info_read(multi_, &queued)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        CURLcode result = msg->data.result;
        long osErrno = 0;
        curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &osErrno);
        if (osErrno == 0)
            osErrno = openErrno_; // our socket callback's failure, which libcurl does not see
        finish(callbackOutOfMemory_ ? uint32_t{HTTP_NO_MEMORY} : MapTransferResult(result, osErrno, readingHead_));
        return;
    }
}

HttpConnection::Clock::duration HttpConnection::stallLimit() const {
    // While a connection is being made libcurl's connect time-out rules;
    // this bound only keeps a transfer from hanging where it does not.
    return connecting_ ? stallTimeout_ + connectTimeout_ : Clock::duration(stallTimeout_);
}

bool HttpConnection::stalled(Clock::time_point now) const {
    return !paused_ && now - lastActivity_ >= stallLimit();
}

uint32_t HttpConnection::outcomeOrIdle() const { return finished_ ? outcome_ : uint32_t{HTTP_NOTHING_YET}; }

uint32_t HttpConnection::wait(uint32_t waitUnits) {
    // Bytes already held are handed out first: the transfer is driven only
    // once they are gone, so a small read costs no call into libcurl.
    if (body_.size() > 0)
        return HTTP_OK;
    const Clock::time_point waitEnd = Clock::now() + waitUnits * kWaitUnit;
    if (!started_ && !finished_) {
        (void)dropClosedWake();
        if (!awaitTurn(waitEnd))
            return HTTP_NOTHING_YET;
        if (uint32_t rc = begin(); rc != HTTP_OK)
            finish(rc);
    }
    for (;;) {
        perform();
        if (body_.size() > 0)
            return HTTP_OK;
        if (finished_)
            return outcome_;
        Clock::time_point now = Clock::now();
        noteBytesReceived(now);
        // However steadily bytes come (a drip keeps the stall timer from
        // running out), the whole download's time ends it, with the stall's
        // code; resumeIfRoom holds to it while the body is never drained.
        if (now >= giveUpAt_) {
            finish(HTTP_DEADLINE);
            continue;
        }
        if (stalled(now)) {
            finish(HTTP_STALLED);
            continue;
        }
        if (now >= waitEnd)
            return HTTP_NOTHING_YET;
        auto until = std::min({waitEnd, lastActivity_ + stallLimit(), giveUpAt_});
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        ms = std::clamp<long long>(ms, 1, kLongestPollMs);
        if (dropClosedWake()) // libcurl's poll would return at once, over and over
            return HTTP_NOTHING_YET;
        curl_waitfd wake{wakeFd_, CURL_WAIT_POLLIN, 0};
        CURLMcode mc = curl_multi_poll(multi_, &wake, wakeFd_ >= 0 ? 1 : 0, static_cast<int>(ms), nullptr);
        if (mc != CURLM_OK)
            finish(mc == CURLM_OUT_OF_MEMORY ? uint32_t{HTTP_NO_MEMORY} : uint32_t{HTTP_INTERNAL});
        else if (wakeFd_ >= 0 && wake.revents != 0)
            return HTTP_NOTHING_YET; // the caller has something to look at (or its descriptor went away)
    }
}

void HttpConnection::resumeIfRoom() {
    if (!paused_ || finished_ || !body_.accepts(kReceiveBuffer))
        return;
    Clock::time_point now = Clock::now();
    if (now >= giveUpAt_) {
        finish(HTTP_DEADLINE);
        return;
    }
    paused_ = false;
    lastActivity_ = now; // the stall clock was stopped while we held the server back
    // libcurl hands the held chunk over from inside this call.
    if (curl_easy_pause(easy_, CURLPAUSE_CONT) != CURLE_OK)
        finish(callbackOutOfMemory_ ? uint32_t{HTTP_NO_MEMORY} : uint32_t{HTTP_INTERNAL});
}

uint32_t HttpConnection::read(void *buffer, uint32_t size, uint32_t *count) {
    *count = 0;
    if (body_.size() == 0)
        return finished_ ? outcome_ : uint32_t{HTTP_OK};
    *count = static_cast<uint32_t>(body_.take(buffer, size));
    resumeIfRoom();
    return HTTP_OK;
}

bool HttpConnection::headKnown() const {
    // Body bytes are handed over only after the final head, so once one
    // came the status stands, even when the caller stops reading early.
    return finished_ ? outcome_ == HTTP_COMPLETE : bodyStarted_;
}

uint32_t HttpConnection::statusCode(uint32_t *status) const {
    *status = 0;
    if (!headKnown())
        return HTTP_INTERNAL;
    long code = responseCode_;
    if (!finished_ && curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK)
        return HTTP_INTERNAL;
    *status = static_cast<uint32_t>(code);
    return HTTP_OK;
}

uint32_t HttpConnection::statusLine(char *buffer, uint32_t size) const {
    bool known = headKnown();
    CopyCut(buffer, size, known ? std::string_view(statusLine_) : std::string_view());
    return known ? HTTP_OK : HTTP_INTERNAL;
}

bool HeadField(std::string_view head, const char *name, char *buffer, uint32_t size) {
    std::string_view wanted(name);
    while (!head.empty()) {
        std::size_t end = head.find('\n');
        std::string_view line = head.substr(0, end);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !AsciiEqualNoCase(line.substr(0, colon), wanted))
            continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && IsBlank(value.front()))
            value.remove_prefix(1);
        CopyCut(buffer, size, value);
        return true;
    }
    return false;
}

uint32_t HttpConnection::responseField(const char *name, char *buffer, uint32_t size) const {
    if (!finished_ || outcome_ != HTTP_COMPLETE)
        return HTTP_INTERNAL;
    return HeadField(head_, name, buffer, size) ? uint32_t{HTTP_OK} : uint32_t{HTTP_INTERNAL};
}

void HttpConnection::noteBytesReceived(Clock::time_point now) {
    for (OpenSocket &open : sockets_) {
        tcp_info info{};
        socklen_t length = sizeof info;
        if (getsockopt(open.socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
            length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
            continue; // not a TCP socket, or a kernel without the count: the callbacks alone keep time
        if (info.tcpi_bytes_received != open.received) {
            open.received = info.tcpi_bytes_received;
            lastActivity_ = now;
        }
    }
}

curl_socket_t HttpConnection::onOpenSocket(void *self, curlsocktype, curl_sockaddr *address) {
    auto *c = static_cast<HttpConnection *>(self);
    curl_socket_t opened = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (opened == CURL_SOCKET_BAD) {
        c->openErrno_ = errno;
        return CURL_SOCKET_BAD;
    }
    try {
        c->sockets_.push_back({opened, 0});
    } catch (...) {
        close(opened);
        c->callbackOutOfMemory_ = true;
        return CURL_SOCKET_BAD;
    }
    return opened;
}

int HttpConnection::onCloseSocket(void *self, curl_socket_t socket) {
    auto *c = static_cast<HttpConnection *>(self);
    auto &open = c->sockets_;
    open.erase(std::remove_if(open.begin(), open.end(), [&](const OpenSocket &o) { return o.socket == socket; }),
               open.end());
    return close(socket);
}

size_t HttpConnection::onBody(char *data, size_t, size_t count, void *self) {
    auto *c = static_cast<HttpConnection *>(self);
    c->connecting_ = false;
    c->readingHead_ = false;
    c->bodyStarted_ = true;
    c->lastActivity_ = Clock::now();
    if (!c->body_.accepts(count)) {
        c->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (!c->body_.append(data, count)) {
        c->callbackOutOfMemory_ = true;
        return 0;
    }
    return count;
}

size_t HttpConnection::onHeader(char *data, size_t, size_t count, void *self) {
    auto *c = static_cast<HttpConnection *>(self);
    try {
        c->headerLine(data, count);
    } catch (...) {
        c->callbackOutOfMemory_ = true;
        return 0;
    }
    return count;
}

void HttpConnection::headerLine(const char *data, size_t n) {
    connecting_ = false;
    lastActivity_ = Clock::now();
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.empty()) { // end of a head
        atHeadStart_ = true;
        long code = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 300 && code < 400)
            connecting_ = true; // libcurl may go on to the redirect's target
        return;
    }
    if (!atHeadStart_) {
        if (inFinalHead_ && head_.size() + line.size() < kMaxHeadKept) {
            head_.append(line);
            head_ += '\n';
        }
        return;
    }
    atHeadStart_ = false;
    int status = StatusOf(line);
    inFinalHead_ = status >= 200; // interim (1xx) heads are not the answer
    if (inFinalHead_) {
        statusLine_.assign(line);
        head_.clear();
    }
}

int HttpConnection::onRequestReady(void *self, char *, char *, int, int) {
    auto *c = static_cast<HttpConnection *>(self);
    c->connecting_ = false;
    c->readingHead_ = true; // also for each redirect's request
    c->lastActivity_ = Clock::now();
    return CURL_PREREQFUNC_OK;
}

} // namespace ecshttp
