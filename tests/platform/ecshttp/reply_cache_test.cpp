// The reply cache against scripted servers on 127.0.0.1: what is answered
// without the network, what is asked again, what is kept and what is not.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ecshttp.h"
#include "loopback_server.h"

namespace {

namespace fs = std::filesystem;
using loopback::Script;
using loopback::Step;
using Clock = std::chrono::steady_clock;

// Bounds the polling loops, so a transfer that hangs ends in a failed expectation rather than a
// stuck run. When it expires inside Fetch, end still holds the HTTP_OK from the open, which is not
// HTTP_COMPLETE, and status stays 0.
constexpr auto kFetchLimit = std::chrono::seconds(20);

// end is the open's error code or the code that stopped the loop. status is filled in only after
// HTTP_COMPLETE, and body may be partial after a failure.
struct Outcome {
    uint32_t end = 0;
    uint32_t status = 0;
    std::string body;
};

// A GET as the download cycle makes it: wait, read, until the end.
Outcome Fetch(const std::string &url) {
    Outcome out;
    uint32_t connection = 0;
    out.end = HTTPClntOpen(url.c_str(), &connection, 33, FIELD_LIST_NONE);
    if (out.end != HTTP_OK)
        return out;
    char buffer[2048];
    for (const auto limit = Clock::now() + kFetchLimit; Clock::now() < limit;) {
        uint32_t rc = HTTPClntWait(connection, 1);
        if (rc == HTTP_NOTHING_YET)
            continue;
        uint32_t count = 0;
        if (rc == HTTP_OK)
            rc = HTTPClntRead(connection, buffer, sizeof buffer, &count);
        // Appended before rc is examined, so bytes delivered together with an ending code are
        // kept. When the wait itself ended the transfer, count is still 0 and nothing is added.
        out.body.append(buffer, count);
        if (rc != HTTP_OK) {
            out.end = rc;
            break;
        }
    }
    if (out.end == HTTP_COMPLETE)
        HTTPClntGetStatusCode(connection, &out.status);
    HTTPClntClose(connection);
    return out;
}

// Global because the callback is a plain function pointer with no context argument. The path is
// copied into a string, and SetUp empties the list so that each test counts only its own warnings.
std::vector<std::pair<uint32_t, std::string>> warnings;
void NoteWarning(uint32_t reason, const char *path) { warnings.emplace_back(reason, path); }

class ReplyCache : public testing::Test {
  protected:
    // A proxy taken from the environment would stand between the client and the loopback servers,
    // whose connection counts the tests rely on.
    static void SetUpTestSuite() {
        for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        setenv("no_proxy", "*", 1);
    }
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ecshttp-cache-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so base may be taken from pattern only after this
        // call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base = pattern;
        folder = base / "cache" / "infohost";
        warnings.clear();
        HTTPClntSetCacheWarning(NoteWarning);
        share(300);
    }
    // Caching is turned off and the tag dropped before the folder is deleted, because these
    // settings outlive the fixture object.
    void TearDown() override {
        HTTPClntSetCache(nullptr, 0, 0);
        HTTPClntSetCacheTag(nullptr, 0);
        fs::remove_all(base);
    }
    void share(uint32_t seconds, uint32_t bound = 0) const { HTTPClntSetCache(folder.c_str(), seconds, bound); }
    // The entries (every file but the lock file).
    std::vector<fs::path> entries() const {
        // directory_iterator throws when the folder does not exist, so call this only after a
        // reply has been stored. The order of the result is unspecified.
        std::vector<fs::path> found;
        for (const auto &entry : fs::directory_iterator(folder))
            if (entry.path().filename() != "locks")
                found.push_back(entry.path());
        return found;
    }
    std::string onlyEntry() const {
        std::vector<fs::path> all = entries();
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. With no entry the caller gets an empty path.
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? std::string() : all[0].string();
    }

    fs::path base;
    fs::path folder;
};

// extra is raw header text, so each line in it must bring its own CRLF.
std::string Ok(const std::string &body, const std::string &extra = {}) {
    return loopback::response(200, "OK", body, extra);
}

TEST_F(ReplyCache, AFreshReplyIsAnsweredWithoutTheNetwork) {
    loopback::Server server({Step::send(Ok("first"))});
    Outcome one = Fetch(server.url("/a"));
    Outcome two = Fetch(server.url("/a"));
    EXPECT_EQ(one.end, HTTP_COMPLETE);
    EXPECT_EQ(two.end, HTTP_COMPLETE);
    EXPECT_EQ(two.status, 200u);
    EXPECT_EQ(two.body, "first");
    // The count is the real proof: the server would send the same body again, so the body alone
    // cannot show where the second answer came from.
    EXPECT_EQ(server.connections(), 1);
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // onlyEntry has to run here, while /a is the one stored reply; the fetch of /b below adds
    // another.
    ASSERT_EQ(stat(onlyEntry().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Another URL, or the same with other request fields, is another reply.
    Fetch(server.url("/b"));
    EXPECT_EQ(server.connections(), 2);
    uint32_t fields = FIELD_LIST_NONE;
    ASSERT_EQ(HTTPClntReqFldCreate(&fields), 0u);
    HTTPClntReqFldSet(fields, "Accept", "text/xml", FIELD_SET_REPLACE);
    uint32_t connection = 0;
    ASSERT_EQ(HTTPClntOpen(server.url("/a").c_str(), &connection, 33, fields), 0u);
    while (HTTPClntWait(connection, 1) == HTTP_NOTHING_YET) {
    }
    HTTPClntClose(connection);
    HTTPClntReqFldDestroy(fields);
    EXPECT_EQ(server.connections(), 3);
}

TEST_F(ReplyCache, ShareZeroAsksEveryTime) {
    share(0);
    loopback::Server server({Step::send(Ok("x"))});
    Fetch(server.url("/a"));
    Fetch(server.url("/a"));
    EXPECT_EQ(server.connections(), 2);
    // SetUp had already named this folder with a share time of 300, so this also shows that
    // configuring the cache does not create it.
    EXPECT_FALSE(fs::exists(folder));
}

// The three servers are alive together and so have different ports, which makes each /a a
// different URL.
TEST_F(ReplyCache, OnlyCompleteOkRepliesAreKept) {
    loopback::Server missing({Step::send(loopback::response(404, "Not Found", "no"))});
    Fetch(missing.url("/a"));
    Outcome again = Fetch(missing.url("/a"));
    EXPECT_EQ(again.status, 404u);
    EXPECT_EQ(missing.connections(), 2);
    // Cut short: the body never arrives whole.
    loopback::Server cut({Step::send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"), Step::close()});
    EXPECT_EQ(Fetch(cut.url("/a")).end, HTTP_CONNECTION_LOST);
    Fetch(cut.url("/a"));
    EXPECT_EQ(cut.connections(), 2);
    loopback::Server secret({Step::send(Ok("x", "Cache-Control: no-store\r\n"))});
    Fetch(secret.url("/a"));
    Fetch(secret.url("/a"));
    EXPECT_EQ(secret.connections(), 2);
}

TEST_F(ReplyCache, TheServersMaxAgeWinsOverTheShareTime) {
    loopback::Server server({Step::send(Ok("short-lived", "Cache-Control: public, max-age=1\r\n"))});
    Fetch(server.url("/a"));
    Fetch(server.url("/a"));
    EXPECT_EQ(server.connections(), 1) << "fresh for a second";
    // More than two full seconds, so the age exceeds max-age=1 even if it is counted in whole
    // seconds. It is still far below the fixture's 300, so only the server's header can explain
    // the new request.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    Fetch(server.url("/a"));
    EXPECT_EQ(server.connections(), 2) << "asked again once it is older than max-age";
}

TEST_F(ReplyCache, AnExpiresInThePastIsNeverFresh) {
    loopback::Server server({Step::send(Ok("old", "Expires: Thu, 01 Jan 1998 00:00:00 GMT\r\n"))});
    Fetch(server.url("/a"));
    Fetch(server.url("/a"));
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(ReplyCache, AStaleReplyIsRevalidatedAndA304KeepsItsBody) {
    // One script per connection. max-age=0 makes the first reply stale at once while its
    // validators are kept, so the second fetch has to ask. The 304 carries no body, so the 200 and
    // the text seen by the caller must come from the stored entry.
    loopback::Server server(std::vector<Script>{
        {Step::send(Ok("the body", "ETag: \"v1\"\r\nLast-Modified: Wed, 23 Dec 2026 10:00:00 GMT\r\n"
                                   "Cache-Control: max-age=0\r\n"))},
        {Step::send("HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\nConnection: close\r\n\r\n")}});
    EXPECT_EQ(Fetch(server.url("/a")).body, "the body");
    Outcome again = Fetch(server.url("/a"));
    EXPECT_EQ(again.end, HTTP_COMPLETE);
    EXPECT_EQ(again.status, 200u);
    EXPECT_EQ(again.body, "the body");
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string &second = requests[1];
    EXPECT_NE(second.find("If-None-Match: \"v1\"\r\n"), std::string::npos) << second;
    EXPECT_NE(second.find("If-Modified-Since: Wed, 23 Dec 2026 10:00:00 GMT\r\n"), std::string::npos) << second;
}

TEST_F(ReplyCache, ARefreshAsksTheServerAndKeepsTheNewReply) {
    loopback::Server server(std::vector<Script>{{Step::send(Ok("old"))}, {Step::send(Ok("new"))}});
    Fetch(server.url("/a"));
    // The stored reply is still well within its 300 seconds, so only this flag sends the next
    // fetch to the server. With the flag cleared, the third fetch must find "new" without a third
    // connection.
    HTTPClntSetCacheTag("t", HTTP_CACHE_ASK_AGAIN);
    EXPECT_EQ(Fetch(server.url("/a")).body, "new");
    HTTPClntSetCacheTag("t", 0);
    EXPECT_EQ(Fetch(server.url("/a")).body, "new");
    EXPECT_EQ(server.connections(), 2);
}

// An entry that cannot be trusted is a miss, with a warning, and the next
// good reply takes its place.
struct SpoiltCase {
    // Used as the test name suffix, so it must be unique and limited to characters that GoogleTest
    // accepts in names.
    const char *name;
    void (*spoil)(const std::string &path);
    // The code the warning callback must receive: 1 in the rows that damage the contents, 2 in
    // those where the file's mode or kind is wrong.
    uint32_t reason;
};

// Each row spoils one thing only. Truncating through ofstream keeps the file's mode, for instance,
// so NotAnEntry differs in contents alone, while chmod leaves the contents intact.
const SpoiltCase kSpoilt[] = {
    {"Cut", [](const std::string &path) { fs::resize_file(path, fs::file_size(path) - 3); }, 1},
    {"NotAnEntry", [](const std::string &path) { std::ofstream(path, std::ios::trunc) << "#!/bin/sh\nrm -rf ~\n"; },
     1},
    {"ReadableByOthers", [](const std::string &path) { chmod(path.c_str(), 0644); }, 2},
    {"ALink", [](const std::string &path) {
         // The link leads to the intact entry with its original mode, so being a link is the only
         // thing wrong with it. The renamed file stays in the folder and would count in entries().
         fs::rename(path, path + ".real");
         fs::create_symlink(path + ".real", path);
     }, 2},
};

// Deriving from the fixture gives every table row its own empty folder and warning list.
class SpoiltEntry : public ReplyCache, public testing::WithParamInterface<SpoiltCase> {};

TEST_P(SpoiltEntry, IsAMissWithAWarning) {
    loopback::Server server(std::vector<Script>{{Step::send(Ok("first"))}, {Step::send(Ok("second"))}});
    Fetch(server.url("/a"));
    std::string path = onlyEntry();
    GetParam().spoil(path);
    Outcome again = Fetch(server.url("/a"));
    EXPECT_EQ(again.body, "second");
    EXPECT_EQ(server.connections(), 2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first, GetParam().reason);
    EXPECT_EQ(warnings[0].second, path);
    EXPECT_EQ(Fetch(server.url("/a")).body, "second") << "the new reply replaced it";
    EXPECT_EQ(server.connections(), 2);
}

INSTANTIATE_TEST_SUITE_P(Table, SpoiltEntry, testing::ValuesIn(kSpoilt),
                         [](const testing::TestParamInfo<SpoiltCase> &info) { return info.param.name; });

TEST_F(ReplyCache, TheBoundHoldsWithTheOldestOut) {
    // Ten bodies of 2000 bytes come to 20000, well over 8192, so older entries have to go.
    constexpr uint32_t kBound = 8 * 1024;
    share(300, kBound);
    loopback::Server server({Step::send(Ok(std::string(2000, 'b')))});
    for (int i = 0; i < 10; ++i) {
        Fetch(server.url("/" + std::to_string(i)));
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // distinct times
    }
    uintmax_t total = 0;
    for (const fs::path &entry : entries())
        total += fs::file_size(entry);
    EXPECT_LE(total, kBound);
    // Rules out keeping the bound by simply emptying the folder.
    EXPECT_GE(entries().size(), 2u);
    int before = server.connections();
    // The newest is checked first, because fetching /0 stores a reply again and could push others
    // out.
    Fetch(server.url("/9"));
    EXPECT_EQ(server.connections(), before) << "the newest stays";
    Fetch(server.url("/0"));
    EXPECT_EQ(server.connections(), before + 1) << "the oldest went";
}

TEST_F(ReplyCache, TwoRequestsAtOnceDownloadOnce) {
    // The pause holds the first download open for 300 ms and the second request starts after about
    // 50, so it arrives while the first is still running.
    loopback::Server server({Step::pause(300), Step::send(Ok("shared"))});
    Outcome one, two;
    std::thread first([&] { one = Fetch(server.url("/a")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::thread second([&] { two = Fetch(server.url("/a")); });
    first.join();
    second.join();
    EXPECT_EQ(one.body, "shared");
    EXPECT_EQ(two.body, "shared");
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(ReplyCache, AWaiterDownloadsItselfWhenTheFirstGivesUp) {
    loopback::Server server({Step::pause(200), Step::send(Ok("body"))});
    uint32_t first = 0, second = 0;
    ASSERT_EQ(HTTPClntOpen(server.url("/a").c_str(), &first, 33, FIELD_LIST_NONE), 0u);
    ASSERT_EQ(HTTPClntOpen(server.url("/a").c_str(), &second, 33, FIELD_LIST_NONE), 0u);
    EXPECT_EQ(HTTPClntWait(second, 5), HTTP_NOTHING_YET) << "it waits for the first";
    HTTPClntClose(first); // cancelled
    uint32_t rc = HTTP_NOTHING_YET;
    for (const auto limit = Clock::now() + kFetchLimit; rc == HTTP_NOTHING_YET && Clock::now() < limit;)
        rc = HTTPClntWait(second, 10);
    EXPECT_EQ(rc, HTTP_OK);
    HTTPClntClose(second);
    // One connection for the cancelled download and one for the waiter's own.
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(ReplyCache, TheWaitForAnotherDownloadEndsAtTheDeadline) {
    // Must be set before the opens. The 2 second limit below lies between this deadline and the
    // server's 3 second pause, so passing it shows that the waiter did not sit out the pause.
    HTTPClntSetDeadline(300);
    loopback::Server server({Step::pause(3000), Step::send(Ok("late"))});
    uint32_t first = 0;
    ASSERT_EQ(HTTPClntOpen(server.url("/a").c_str(), &first, 33, FIELD_LIST_NONE), 0u);
    auto start = Clock::now();
    Outcome second = Fetch(server.url("/a"));
    EXPECT_EQ(second.end, HTTP_STALLED);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    HTTPClntClose(first);
    // TearDown does not touch the deadline, so it is set back here for the tests that follow.
    HTTPClntSetDeadline(120000);
}

TEST_F(ReplyCache, ForgetRemovesOneTagsRepliesOrAll) {
    loopback::Server server({Step::send(Ok("x"))});
    HTTPClntSetCacheTag("one", 0);
    Fetch(server.url("/1"));
    HTTPClntSetCacheTag("two", 0);
    Fetch(server.url("/2"));
    ASSERT_EQ(entries().size(), 2u);
    EXPECT_EQ(HTTPClntForgetCache(folder.c_str(), "one"), 0u);
    // Fetched before /1 so that an unchanged count of 2 can only mean that /2 was kept.
    Fetch(server.url("/2"));
    EXPECT_EQ(server.connections(), 2) << "the other tag's reply stays";
    Fetch(server.url("/1"));
    EXPECT_EQ(server.connections(), 3);
    EXPECT_EQ(HTTPClntForgetCache(folder.c_str(), nullptr), 0u);
    // entries() would throw on a missing folder, so this also shows that forgetting everything
    // leaves the folder itself in place.
    EXPECT_TRUE(entries().empty());
}

} // namespace
