// The HTTP client against scripted servers on 127.0.0.1: what a caller
// that waits and reads the way the download cycle does gets back.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "download_slots.h"
#include "ecshttp.h"
#include "loopback_server.h"
#include "wait_helpers.h"

namespace {

using loopback::Script;
using loopback::Step;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kTestConnectMs = 2000;
constexpr uint32_t kTestStallMs = 5000;
constexpr uint32_t kTestDeadlineMs = 120000; // the default: no transfer here comes near it
constexpr auto kFetchLimit = std::chrono::seconds(20); // a hung client fails instead of blocking the run

struct Outcome {
    uint32_t open = 0;   // result of HTTPClntOpen
    uint32_t end = 0;    // the code that ended the transfer
    uint32_t status = 0; // after HTTP_COMPLETE
    std::string line;    // after HTTP_COMPLETE
    std::string body;
};

// Runs a GET the way the download cycle does: wait, read what is there,
// until something other than data or an idle wait comes back.
// pauseReading: called before each read, to play a slow reader.
// A listening socket on an ephemeral loopback port, for tests that need a
// peer the scripted server cannot play; -1 when it cannot be made.
int ListenOnLoopback(int backlog, sockaddr_in *addr) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    *addr = sockaddr_in{};
    addr->sin_family = AF_INET;
    addr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof *addr;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(addr), sizeof *addr) != 0 ||
        listen(listener, backlog) != 0 || getsockname(listener, reinterpret_cast<sockaddr *>(addr), &len) != 0) {
        if (listener >= 0)
            close(listener);
        return -1;
    }
    return listener;
}

Outcome Fetch(const std::string &url, uint32_t headers = FIELD_LIST_NONE, uint32_t readSize = 2048,
              const std::function<void()> &pauseReading = {}) {
    Outcome out;
    uint32_t connection = 0;
    out.open = HTTPClntOpen(url.c_str(), &connection, 33, headers);
    if (out.open != HTTP_OK)
        return out;
    std::vector<char> buffer(readSize);
    const auto limit = Clock::now() + kFetchLimit;
    for (;;) {
        if (Clock::now() > limit) {
            ADD_FAILURE() << "transfer did not end";
            break;
        }
        uint32_t rc = HTTPClntWait(connection, 1);
        if (rc == HTTP_NOTHING_YET)
            continue;
        if (rc != HTTP_OK) {
            out.end = rc;
            break;
        }
        if (pauseReading)
            pauseReading();
        uint32_t count = 0;
        rc = HTTPClntRead(connection, buffer.data(), readSize, &count);
        if (rc != HTTP_OK) {
            out.end = rc;
            break;
        }
        EXPECT_LE(count, readSize);
        out.body.append(buffer.data(), count);
    }
    if (out.end == HTTP_COMPLETE) {
        EXPECT_EQ(HTTPClntGetStatusCode(connection, &out.status), 0u);
        char line[512];
        EXPECT_EQ(HTTPClntGetStatusLine(connection, line, sizeof line), 0u);
        out.line = line;
    }
    EXPECT_EQ(HTTPClntClose(connection), 0u);
    return out;
}

std::string WithPort(std::string text, uint16_t port) {
    const std::string mark = "{port}";
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, mark.size(), std::to_string(port));
    return text;
}

class HttpClient : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Loopback only: no proxy from the environment may step in.
        for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        setenv("no_proxy", "*", 1);
    }
    void SetUp() override {
        HTTPClntSetTimeouts(kTestConnectMs, kTestStallMs);
        HTTPClntSetDeadline(kTestDeadlineMs);
    }
};

// --- whole transfers, one row each ---

struct FetchCase {
    const char *name;
    std::function<std::vector<Script>()> scripts;
    uint32_t stallMs;
    uint32_t end;
    uint32_t status;          // when end is HTTP_COMPLETE
    const char *line;         // when end is HTTP_COMPLETE
    std::function<std::string()> body; // when end is HTTP_COMPLETE
};

std::function<std::string()> Bytes(std::string text) {
    return [text] { return text; };
}
std::function<std::vector<Script>()> Plays(std::string fixtureName) {
    return [fixtureName] { return std::vector<Script>{{Step::send(loopback::fixture(fixtureName))}}; };
}
std::function<std::vector<Script>()> Plays(Script script) {
    return [script] { return std::vector<Script>{script}; };
}

// count header lines "X-Field-n: aaa..." of length bytes each, CR LF included.
std::string ManyHeaderLines(int count, std::size_t length) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        std::string line = "X-Field-" + std::to_string(i) + ": ";
        line.append(length - line.size() - 2, 'a');
        lines += line + "\r\n";
    }
    return lines;
}

const FetchCase kFetchCases[] = {
    {"OkWithBody",
     [] { return std::vector<Script>{{Step::send(loopback::response(200, "OK", loopback::fixture("ecshttp/body.xml")))}}; },
     kTestStallMs, HTTP_COMPLETE, 200, "HTTP/1.1 200 OK", [] { return loopback::fixture("ecshttp/body.xml"); }},
    {"OkWithEmptyBody", Plays(Script{Step::send(loopback::response(200, "OK", ""))}), kTestStallMs, HTTP_COMPLETE,
     200, "HTTP/1.1 200 OK", Bytes("")},
    {"NotFoundLineAsSent", Plays("ecshttp/not_found.http"), kTestStallMs, HTTP_COMPLETE, 404,
     "HTTP/1.1 404 Not Found (station unknown)", Bytes("no such\r\n")},
    {"ChunkedBodyIsDecoded", Plays("ecshttp/chunked_ok.http"), kTestStallMs, HTTP_COMPLETE, 200, "HTTP/1.1 200 OK",
     Bytes("hello, world")},
    {"InterimResponseIsNotTheAnswer", Plays("ecshttp/continue_then_ok.http"), kTestStallMs, HTTP_COMPLETE, 200,
     "HTTP/1.1 200 Fine Thanks", Bytes("body")},
    {"ClosedMidBody", Plays("ecshttp/closes_mid_body.http"), kTestStallMs, HTTP_CONNECTION_LOST, 0, "", Bytes("")},
    {"ClosedWithoutReply", Plays(Script{Step::close()}), kTestStallMs, HTTP_CONNECTION_LOST, 0, "", Bytes("")},
    {"ReplyIsNotHttp", Plays("ecshttp/not_http.txt"), kTestStallMs, HTTP_BAD_RESPONSE, 0, "", Bytes("")},
    // A head larger than the client takes is a bad reply, not a lack of memory.
    {"HugeHeaderLine",
     Plays(Script{Step::send(loopback::response(200, "OK", "x", "X-Big: " + std::string(200000, 'a') + "\r\n"))}),
     kTestStallMs, HTTP_BAD_RESPONSE, 0, "", Bytes("")},
    {"HugeHeadOfManyLines", Plays(Script{Step::send(loopback::response(200, "OK", "x", ManyHeaderLines(4000, 100)))}),
     kTestStallMs, HTTP_BAD_RESPONSE, 0, "", Bytes("")},
    {"HugeStatusLine", Plays(Script{Step::send("HTTP/1.1 200 " + std::string(200000, 'b') + "\r\n\r\n")}),
     kTestStallMs, HTTP_BAD_RESPONSE, 0, "", Bytes("")},
    {"SilentServer", Plays(Script{Step::pause(30000)}), 300, HTTP_STALLED, 0, "", Bytes("")},
    {"SilentMidBody",
     Plays(Script{Step::send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part"), Step::pause(30000)}), 300,
     HTTP_STALLED, 0, "", Bytes("")},
};

void PrintTo(const FetchCase &c, std::ostream *out) { *out << c.name; }

class HttpFetch : public HttpClient, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(HttpFetch, EndsAsExpected) {
    const FetchCase &c = GetParam();
    HTTPClntSetTimeouts(kTestConnectMs, c.stallMs);
    loopback::Server server(c.scripts());
    Outcome out = Fetch(server.url("/data"));
    ASSERT_EQ(out.open, 0u);
    EXPECT_EQ(out.end, c.end);
    if (c.end == HTTP_COMPLETE) {
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.line, c.line);
        EXPECT_EQ(out.body, c.body());
    }
}

INSTANTIATE_TEST_SUITE_P(Ecshttp, HttpFetch, ::testing::ValuesIn(kFetchCases),
                         [](const auto &info) { return std::string(info.param.name); });

// text sent one byte every everyMs ms, behind a head sent at once.
Script DripBytes(const std::string &head, const std::string &text, int everyMs, const std::string &rest) {
    Script script{Step::send(head)};
    for (char c : text) {
        script.push_back(Step::pause(everyMs));
        script.push_back(Step::send(std::string(1, c)));
    }
    script.push_back(Step::send(rest));
    return script;
}

// Every byte from the server counts against the stall time-out, those of
// the response head too: a head that takes longer than the time-out (and
// than connect and stall time-out together, which rule before the first
// line) but never pauses for as long is read whole.
TEST_F(HttpClient, HeadDrippedPastTheStallTimeOutIsRead) {
    struct Case {
        const char *what;
        Script script;
    } cases[] = {
        {"status line", DripBytes("", "HTTP/1.1 200 OK\r\n", 150, "Content-Length: 2\r\n\r\nok")},
        {"header line", DripBytes("HTTP/1.1 200 OK\r\nX-Slow: ", "abcdefghijkl", 150,
                                  "\r\nContent-Length: 2\r\n\r\nok")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        loopback::Server server(c.script);
        HTTPClntSetTimeouts(600, 600); // a head of 1.8 s or more, a byte every 0.15 s
        Outcome out = Fetch(server.url("/slow-head"));
        EXPECT_EQ(out.end, HTTP_COMPLETE);
        EXPECT_EQ(out.body, "ok");
    }
}

// A server that sends a byte every 50 ms, of the body or of the head,
// never lets the stall timer run out; the whole download's time still ends
// it, with the stall's code.
TEST_F(HttpClient, DripPastTheDeadlineEndsAtTheDeadline) {
    struct Case {
        const char *what;
        Script script; // 20 s of drip, cut short when the server goes
    } cases[] = {
        {"body", loopback::drip("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 400, 50)},
        {"head", DripBytes("HTTP/1.1 200 OK\r\nX-Slow: ", std::string(400, 'a'), 50, "\r\n\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        loopback::Server server(c.script);
        HTTPClntSetTimeouts(kTestConnectMs, 300);
        HTTPClntSetDeadline(800);
        auto start = Clock::now();
        Outcome out = Fetch(server.url("/drip"));
        EXPECT_EQ(out.end, HTTP_DEADLINE) << "not a stall: bytes kept coming";
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(800)) << "the deadline, not the stall time-out";
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << "the deadline, not the end of the drip";
    }
}

// The deadline holds too while unread body is always at hand: a reader
// that takes 1000 bytes a millisecond needs eight seconds for this body.
TEST_F(HttpClient, DeadlineHoldsWhileBodyIsHeld) {
    const std::size_t size = 8 << 20;
    loopback::Server server(Script{Step::send(loopback::response(200, "OK", std::string(size, 'b')))});
    HTTPClntSetDeadline(300);
    Outcome out = Fetch(server.url("/big"), FIELD_LIST_NONE, 1000,
                        [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    EXPECT_EQ(out.end, HTTP_DEADLINE);
    EXPECT_LT(out.body.size(), size);
}

// --- redirects ---

TEST_F(HttpClient, RedirectGivesTheFinalResponse) {
    loopback::Server server(std::vector<Script>{{Step::send(loopback::fixture("ecshttp/redirect_302.http"))},
                                                {Step::send(loopback::response(200, "Fine", "second"))}});
    Outcome out = Fetch(server.url("/first"));
    EXPECT_EQ(out.end, HTTP_COMPLETE);
    EXPECT_EQ(out.status, 200u);
    EXPECT_EQ(out.line, "HTTP/1.1 200 Fine");
    EXPECT_EQ(out.body, "second") << "the redirect's own body is not handed out";
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), "GET /first HTTP/1.1");
    EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /second HTTP/1.1");
}

// The final response's head, field by field: a redirect's fields and an
// absent one give nothing, names compare regardless of case, and nothing
// is read before the response is complete.
TEST_F(HttpClient, GivesTheFinalHeadsFields) {
    loopback::Server server(std::vector<Script>{
        {Step::send("HTTP/1.1 302 Found\r\nLocation: /second\r\nExpires: from the redirect\r\n"
                    "X-Only-Redirect: 1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")},
        {Step::pause(200), Step::send(loopback::response(200, "OK", "body",
                                                          "Expires: Fri, 25 Dec 2026 14:00:00 GMT\r\n"
                                                          "last-modified:   Fri, 25 Dec 2026 11:42:17 GMT\r\n"))}});
    uint32_t connection = 0;
    ASSERT_EQ(HTTPClntOpen(server.url("/first").c_str(), &connection, 33, FIELD_LIST_NONE), 0u);
    char value[64] = "x";
    EXPECT_EQ(HTTPClntGetResponseField(connection, "Expires", value, sizeof value), HTTP_INTERNAL);
    EXPECT_STREQ(value, "") << "nothing before the response is complete";
    const auto limit = Clock::now() + kFetchLimit;
    uint32_t rc = HTTP_NOTHING_YET;
    char body[64];
    while (rc != HTTP_COMPLETE && Clock::now() < limit) {
        rc = HTTPClntWait(connection, 1);
        uint32_t count = 0;
        if (rc == HTTP_OK)
            rc = HTTPClntRead(connection, body, sizeof body, &count);
        ASSERT_TRUE(rc == HTTP_OK || rc == HTTP_NOTHING_YET || rc == HTTP_COMPLETE) << rc;
    }
    ASSERT_EQ(rc, HTTP_COMPLETE);
    EXPECT_EQ(HTTPClntGetResponseField(connection, "expires", value, sizeof value), 0u);
    EXPECT_STREQ(value, "Fri, 25 Dec 2026 14:00:00 GMT");
    EXPECT_EQ(HTTPClntGetResponseField(connection, "Last-Modified", value, sizeof value), 0u);
    EXPECT_STREQ(value, "Fri, 25 Dec 2026 11:42:17 GMT");
    char small[8];
    EXPECT_EQ(HTTPClntGetResponseField(connection, "Last-Modified", small, sizeof small), 0u);
    EXPECT_STREQ(small, "Fri, 25") << "cut to the buffer";
    EXPECT_NE(HTTPClntGetResponseField(connection, "X-Only-Redirect", value, sizeof value), 0u);
    EXPECT_STREQ(value, "");
    EXPECT_NE(HTTPClntGetResponseField(connection, "Expire", value, sizeof value), 0u);
    EXPECT_EQ(HTTPClntGetResponseField(connection, nullptr, value, sizeof value), HTTP_INTERNAL);
    EXPECT_EQ(HTTPClntClose(connection), 0u);
    EXPECT_EQ(HTTPClntGetResponseField(connection, "Expires", value, sizeof value), HTTP_INTERNAL) << "closed";
}

TEST_F(HttpClient, RedirectsStopAfterFive) {
    loopback::Server server(Script{Step::send(loopback::fixture("ecshttp/redirect_loop.http"))});
    Outcome out = Fetch(server.url("/again"));
    EXPECT_EQ(out.end, HTTP_BAD_RESPONSE);
    EXPECT_EQ(server.connections(), 6) << "the first request and five redirects";
}

TEST_F(HttpClient, RedirectToAnotherSchemeIsRefused) {
    loopback::Server server(Script{Step::send(loopback::response(301, "Moved", "", "Location: ftp://127.0.0.1/x\r\n"))});
    Outcome out = Fetch(server.url("/x"));
    EXPECT_EQ(out.end, HTTP_BAD_RESPONSE);
    EXPECT_EQ(server.connections(), 1);
}

// --- request headers ---

TEST_F(HttpClient, RequestHeadersAreExactlyTheListsFields) {
    uint32_t list = FIELD_LIST_NONE;
    ASSERT_EQ(HTTPClntReqFldCreate(&list), 0u);
    ASSERT_EQ(HTTPClntReqFldSet(list, "User-Agent", "eComStation", FIELD_SET_REPLACE), 0u);
    ASSERT_EQ(HTTPClntReqFldSet(list, "Accept", "text/plain, text/html", FIELD_SET_REPLACE), 0u);
    ASSERT_EQ(HTTPClntReqFldSet(list, "Connection", "close", FIELD_SET_REPLACE), 0u);

    struct {
        uint32_t headers;
        const char *expected;
    } const rows[] = {{list, "ecshttp/request_with_headers.txt"},
                      {FIELD_LIST_NONE, "ecshttp/request_without_headers.txt"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.expected);
        loopback::Server server(Script{Step::send(loopback::response(200, "OK", "x"))});
        Outcome out = Fetch(server.url("/obs/KXYZ.TXT"), row.headers);
        EXPECT_EQ(out.end, HTTP_COMPLETE);
        std::vector<std::string> requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], WithPort(loopback::fixture(row.expected), server.port()));
    }
    EXPECT_EQ(HTTPClntReqFldDestroy(list), 0u);
}

TEST_F(HttpClient, HeaderThatWouldSplitTheRequestIsRefused) {
    uint32_t list = FIELD_LIST_NONE;
    ASSERT_EQ(HTTPClntReqFldCreate(&list), 0u);
    ASSERT_EQ(HTTPClntReqFldSet(list, "Accept", "text/plain\r\nX-Smuggled: 1", FIELD_SET_REPLACE), 0u);
    loopback::Server server(Script{Step::send(loopback::response(200, "OK", "x"))});
    Outcome out = Fetch(server.url("/"), list);
    EXPECT_EQ(out.open, HTTP_INTERNAL);
    EXPECT_EQ(server.connections(), 0);

    uint32_t stale = list;
    EXPECT_EQ(HTTPClntReqFldDestroy(list), 0u);
    EXPECT_EQ(Fetch(server.url("/"), stale).open, HTTP_INTERNAL) << "a released header list";
}

// --- failures before any reply ---

TEST_F(HttpClient, RefusedPort) {
    uint16_t port = loopback::unusedPort();
    ASSERT_NE(port, 0);
    Outcome out = Fetch("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_EQ(out.open, 0u);
    EXPECT_EQ(out.end, HTTP_REFUSED);
}

// Names under .invalid are answered by the client itself, so this asks no
// name server (the machine's resolver may well be a network one).
TEST_F(HttpClient, NameUnderInvalidIsNotFound) {
    for (const char *url : {"http://weather.invalid/xml.php?id=7285", "https://Station.INVALID./", "http://invalid/"}) {
        SCOPED_TRACE(url);
        Outcome out = Fetch(url);
        ASSERT_EQ(out.open, 0u);
        EXPECT_EQ(out.end, HTTP_HOST_NOT_FOUND);
    }
}

// The host of this thread's last open, with the port the address names,
// for a caller that names it beside a failure; another thread's is its own.
TEST_F(HttpClient, LastHostIsTheCallingThreads) {
    char host[64] = "x";
    std::thread([&host] { EXPECT_EQ(HTTPClntLastHost(host, sizeof host), 0u); }).join();
    EXPECT_STREQ(host, "") << "a thread that opened nothing";
    Fetch("http://Weather.invalid:8080/xml.php");
    ASSERT_EQ(HTTPClntLastHost(host, sizeof host), 0u);
    EXPECT_STREQ(host, "weather.invalid:8080");
    Fetch("https://station.invalid/");
    ASSERT_EQ(HTTPClntLastHost(host, 8), 0u);
    EXPECT_STREQ(host, "station") << "cut to the buffer";
    Fetch("ftp://other.invalid/");
    ASSERT_EQ(HTTPClntLastHost(host, sizeof host), 0u);
    EXPECT_STREQ(host, "station.invalid") << "an address refused at the open leaves the last one";
    EXPECT_EQ(HTTPClntLastHost(nullptr, 8), static_cast<uint32_t>(HTTP_INTERNAL));
}

TEST_F(HttpClient, ConnectTimeOut) {
    // A listener whose backlog is full drops further connection attempts
    // unanswered, as a host behind a black hole does.
    sockaddr_in addr{};
    int listener = ListenOnLoopback(0, &addr);
    ASSERT_GE(listener, 0);
    std::vector<int> fillers;
    for (int i = 0; i < 2; ++i) {
        int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        connect(filler, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        fillers.push_back(filler);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the fillers' handshakes

    HTTPClntSetTimeouts(300, kTestStallMs);
    Outcome out = Fetch("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
    for (int filler : fillers)
        close(filler);
    close(listener);
    ASSERT_EQ(out.open, 0u);
    EXPECT_EQ(out.end, HTTP_CONNECT_TIMEOUT);
}

// An https address whose server answers in plain HTTP: the TLS handshake
// fails, so the client really speaks TLS there and reports the failure.
TEST_F(HttpClient, HttpsToPlainServerIsConnectionError) {
    sockaddr_in addr{};
    int listener = ListenOnLoopback(1, &addr);
    ASSERT_GE(listener, 0);
    std::thread replier([listener] {
        pollfd ready{listener, POLLIN, 0};
        if (poll(&ready, 1, 10000) != 1)
            return;
        int peer = accept(listener, nullptr, nullptr);
        const std::string reply = loopback::response(200, "OK", "plain");
        [[maybe_unused]] ssize_t n = send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
        shutdown(peer, SHUT_WR);
        pollfd drained{peer, POLLIN, 0};
        char sink[4096];
        while (poll(&drained, 1, 2000) == 1 && read(peer, sink, sizeof sink) > 0) {
        }
        close(peer);
    });
    Outcome out = Fetch("https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
    replier.join();
    close(listener);
    ASSERT_EQ(out.open, 0u);
    EXPECT_EQ(out.end, HTTP_CONNECTION_ERROR);
}

struct UrlCase {
    const char *url;
    uint32_t expected;
};

TEST_F(HttpClient, OpenChecksTheUrl) {
    const UrlCase cases[] = {
        {"", HTTP_BAD_URL},
        {"ftp://127.0.0.1/file", HTTP_BAD_URL},
        {"file:///etc/hostname", HTTP_BAD_URL},
        {"gopher://127.0.0.1/", HTTP_BAD_URL},
        {"127.0.0.1/xml.php", HTTP_BAD_URL},
        {"http://", HTTP_BAD_HOST},
        {"http://:80/path", HTTP_BAD_HOST},
        {"http://a b/", HTTP_BAD_HOST},
        {"http://[::1/", HTTP_BAD_HOST},
        {"http://127.0.0.1:99999/", HTTP_BAD_PORT},
        {"http://127.0.0.1:0/", HTTP_BAD_PORT},
        {"http://127.0.0.1:port/", HTTP_BAD_PORT},
    };
    for (const UrlCase &c : cases) {
        uint32_t connection = 12345;
        EXPECT_EQ(HTTPClntOpen(c.url, &connection, 33, FIELD_LIST_NONE), c.expected) << c.url;
        EXPECT_EQ(connection, 12345u) << c.url;
    }
    uint32_t connection = 0;
    EXPECT_EQ(HTTPClntOpen(nullptr, &connection, 33, FIELD_LIST_NONE), HTTP_BAD_URL);
    EXPECT_EQ(HTTPClntOpen("http://127.0.0.1/", nullptr, 33, FIELD_LIST_NONE), HTTP_INTERNAL);
}

// --- waiting and reading ---

TEST_F(HttpClient, WaitBlocksForItsUnitsAndNoLonger) {
    loopback::Server server(Script{Step::pause(30000)});
    uint32_t connection = 0;
    ASSERT_EQ(HTTPClntOpen(server.url("/").c_str(), &connection, 33, FIELD_LIST_NONE), 0u);
    EXPECT_EQ(HTTPClntWait(connection, 0), HTTP_NOTHING_YET);
    auto start = Clock::now();
    EXPECT_EQ(HTTPClntWait(connection, 30), HTTP_NOTHING_YET); // units of 10 ms
    auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(290)) << "an idle wait must block, not spin";
    EXPECT_LT(took, std::chrono::milliseconds(3000));
    uint32_t count = 7;
    char byte;
    EXPECT_EQ(HTTPClntRead(connection, &byte, 1, &count), HTTP_OK);
    EXPECT_EQ(count, 0u);
    uint32_t status = 0;
    EXPECT_NE(HTTPClntGetStatusCode(connection, &status), 0u) << "no status before the response is complete";
    EXPECT_EQ(HTTPClntClose(connection), 0u);
}

// A wait with a wake descriptor sleeps past many units on a silent
// server and ends at once when the descriptor becomes readable; a status
// is known once the body has begun, before the transfer is complete.
TEST_F(HttpClient, WakeDescriptorEndsALongWait) {
    loopback::Server server(Script{Step::pause(30000)});
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    uint32_t connection = 0;
    ASSERT_EQ(HTTPClntOpen(server.url("/").c_str(), &connection, 33, FIELD_LIST_NONE), 0u);
    ASSERT_EQ(HTTPClntSetWake(connection, pipeFds[0]), 0u);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)!write(pipeFds[1], "x", 1);
    });
    auto start = Clock::now();
    EXPECT_EQ(HTTPClntWait(connection, 6000), HTTP_NOTHING_YET); // a minute's units
    auto took = Clock::now() - start;
    writer.join();
    EXPECT_GE(took, std::chrono::milliseconds(250)) << "nothing woke it before the write";
    EXPECT_LT(took, std::chrono::seconds(10)) << "the descriptor did not end the wait";
    EXPECT_EQ(HTTPClntWait(connection, 6000), HTTP_NOTHING_YET) << "a readable descriptor ends every wait";
    EXPECT_EQ(HTTPClntSetWake(connection, -1), 0u);
    EXPECT_EQ(HTTPClntClose(connection), 0u);
    close(pipeFds[0]);
    close(pipeFds[1]);
    EXPECT_EQ(HTTPClntSetWake(connection, -1), HTTP_INTERNAL) << "a closed handle";
}

TEST_F(HttpClient, StatusIsKnownOnceTheBodyBegins) {
    loopback::Server server(Script{Step::send("HTTP/1.1 503 Busy\r\nContent-Length: 100000\r\n\r\nxyz"),
                                   Step::pause(30000)});
    uint32_t connection = 0;
    ASSERT_EQ(HTTPClntOpen(server.url("/").c_str(), &connection, 33, FIELD_LIST_NONE), 0u);
    uint32_t code = HTTP_NOTHING_YET;
    for (int i = 0; i < 500 && code == HTTP_NOTHING_YET; ++i)
        code = HTTPClntWait(connection, 1);
    ASSERT_EQ(code, HTTP_OK) << "the body's first bytes";
    uint32_t status = 0;
    EXPECT_EQ(HTTPClntGetStatusCode(connection, &status), 0u);
    EXPECT_EQ(status, 503u);
    char line[64];
    EXPECT_EQ(HTTPClntGetStatusLine(connection, line, sizeof line), 0u);
    EXPECT_STREQ(line, "HTTP/1.1 503 Busy");
    EXPECT_EQ(HTTPClntClose(connection), 0u);
}

// The client holds only a little unread body and holds the server back
// meanwhile; a reader that falls behind for longer than the stall time-out
// must still get every byte, in order, and no stall.
TEST_F(HttpClient, SlowReaderGetsLargeBodyWhole) {
    std::string body(1 << 20, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 131 + (i >> 12)) & 0xFF);
    loopback::Server server(Script{Step::send(loopback::response(200, "OK", body))});
    HTTPClntSetTimeouts(kTestConnectMs, 200);

    int reads = 0;
    Outcome out = Fetch(server.url("/big"), FIELD_LIST_NONE, 1000, [&reads] {
        if (++reads % 300 == 1) // now and then the reader dawdles past the stall time-out
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
    });
    EXPECT_EQ(out.end, HTTP_COMPLETE);
    EXPECT_EQ(out.status, 200u);
    ASSERT_EQ(out.body.size(), body.size());
    EXPECT_TRUE(out.body == body) << "body bytes differ";
}

TEST_F(HttpClient, ClosedAndForeignHandlesAreRefused) {
    loopback::Server server(Script{Step::send(loopback::response(200, "OK", "unread body"))});
    uint32_t connection = 0;
    ASSERT_EQ(HTTPClntOpen(server.url("/").c_str(), &connection, 33, FIELD_LIST_NONE), 0u);
    for (int waits = 0; waits < 200 && HTTPClntWait(connection, 1) == HTTP_NOTHING_YET; ++waits) {
    }
    EXPECT_EQ(HTTPClntClose(connection), 0u) << "closing with unread body";

    uint32_t list = FIELD_LIST_NONE;
    ASSERT_EQ(HTTPClntReqFldCreate(&list), 0u);
    for (uint32_t bad : {connection, FIELD_LIST_NONE, list}) {
        SCOPED_TRACE(bad);
        char buffer[8] = "junk";
        uint32_t count = 0, status = 0;
        EXPECT_EQ(HTTPClntWait(bad, 0), HTTP_INTERNAL);
        EXPECT_EQ(HTTPClntRead(bad, buffer, sizeof buffer, &count), HTTP_INTERNAL);
        EXPECT_EQ(HTTPClntGetStatusCode(bad, &status), HTTP_INTERNAL);
        EXPECT_EQ(HTTPClntGetStatusLine(bad, buffer, sizeof buffer), HTTP_INTERNAL);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(HTTPClntClose(bad), HTTP_INTERNAL);
    }
    EXPECT_EQ(HTTPClntReqFldDestroy(list), 0u);
}

TEST_F(HttpClient, StatusLineIsCutToTheBuffer) {
    loopback::Server server(Script{Step::send(loopback::fixture("ecshttp/not_found.http"))});
    uint32_t connection = 0;
    ASSERT_EQ(HTTPClntOpen(server.url("/").c_str(), &connection, 33, FIELD_LIST_NONE), 0u);
    uint32_t rc;
    char sink[64];
    uint32_t count;
    for (int waits = 0; waits < 200 && ((rc = HTTPClntWait(connection, 1)) == HTTP_NOTHING_YET || rc == HTTP_OK);
         ++waits)
        if (rc == HTTP_OK && HTTPClntRead(connection, sink, sizeof sink, &count) != HTTP_OK)
            break;
    char line[9];
    EXPECT_EQ(HTTPClntGetStatusLine(connection, line, sizeof line), 0u);
    EXPECT_STREQ(line, "HTTP/1.1");
    EXPECT_EQ(HTTPClntClose(connection), 0u);
}

} // namespace

namespace {

// Accepts every connection and holds it without a word, counting them.
class SilentServer {
  public:
    SilentServer() : listener_(ListenOnLoopback(1024, &address_)) {
        if (listener_ >= 0)
            thread_ = std::thread([this] { run(); });
    }
    ~SilentServer() {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
        for (int peer : peers_)
            close(peer);
        if (listener_ >= 0)
            close(listener_);
    }
    bool ok() const { return listener_ >= 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(ntohs(address_.sin_port)) + "/"; }
    std::size_t accepted() const { return count_; }

  private:
    void run() {
        while (!stopping_) {
            pollfd ready{listener_, POLLIN, 0};
            if (poll(&ready, 1, 20) != 1)
                continue;
            int peer = accept(listener_, nullptr, nullptr);
            if (peer >= 0) {
                peers_.push_back(peer);
                ++count_;
            }
        }
    }

    sockaddr_in address_{};
    int listener_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> count_{0};
    std::vector<int> peers_; // the server thread's until it is joined
    std::thread thread_;
};

// Past the process's download slots a download waits its turn without a
// connection of its own; its wait still ends on the caller's descriptor,
// and it begins as soon as a download before it ends.
TEST(DownloadTurns, ADownloadPastTheSlotsWaitsItsTurn) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = limit.rlim_max;
    (void)setrlimit(RLIMIT_NOFILE, &limit); // three descriptors a download, one a held peer
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 5 * ecshttp::kDownloadSlots)
        GTEST_SKIP() << "needs " << 5 * ecshttp::kDownloadSlots << " descriptors";
    SilentServer server;
    ASSERT_TRUE(server.ok());
    std::vector<uint32_t> under_way;
    for (std::size_t i = 0; i < ecshttp::kDownloadSlots; ++i) {
        uint32_t connection = 0;
        ASSERT_EQ(HTTPClntOpen(server.url().c_str(), &connection, 33, FIELD_LIST_NONE), 0u);
        under_way.push_back(connection);
    }
    ASSERT_TRUE(testwait::Eventually([&] { return server.accepted() == ecshttp::kDownloadSlots; }));

    uint32_t waiting = 0;
    ASSERT_EQ(HTTPClntOpen(server.url().c_str(), &waiting, 33, FIELD_LIST_NONE), 0u);
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(wake, 0);
    ASSERT_EQ(HTTPClntSetWake(waiting, wake), 0u);
    std::thread waker([wake] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        uint64_t one = 1;
        EXPECT_EQ(write(wake, &one, sizeof one), 8);
    });
    auto asked = Clock::now();
    EXPECT_EQ(HTTPClntWait(waiting, 360000), HTTP_NOTHING_YET) << "an hour's wait, ended by the descriptor";
    waker.join();
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.accepted(), ecshttp::kDownloadSlots) << "no connection while it waits";
    uint64_t drained = 0;
    EXPECT_EQ(read(wake, &drained, sizeof drained), 8);

    EXPECT_EQ(HTTPClntClose(under_way.back()), 0u);
    under_way.pop_back();
    EXPECT_EQ(HTTPClntWait(waiting, 20), HTTP_NOTHING_YET) << "its turn: it begins, the server is silent";
    EXPECT_TRUE(testwait::Eventually([&] { return server.accepted() == ecshttp::kDownloadSlots + 1; }));

    EXPECT_EQ(HTTPClntClose(waiting), 0u);
    for (uint32_t connection : under_way)
        EXPECT_EQ(HTTPClntClose(connection), 0u);
    close(wake);
}

} // namespace
