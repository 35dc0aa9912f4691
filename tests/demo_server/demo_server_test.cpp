// The demo's local server, asked with libcurl on loopback: directly and as
// the HTTP proxy of a client that keeps the services' own addresses.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "demo_server.h"

namespace {

namespace fs = std::filesystem;

// Each fixture test builds a fresh directory tree, starts a DemoServer on its docs folder and
// fetches over loopback, comparing status, body and content type. The tree has files inside and
// beside the served root and links that cross the border, so one table covers both what is served
// and what gets a 404. Direct and proxy requests share one test body, which tells them apart by
// the first character of the row's url. Fetch keeps the transport result apart from the HTTP
// status, so a stopped server shows as a refused connection and not as an error reply.
const char kForecast[] = "<?xml version=\"1.0\"?>\n<weather><point/></weather>\n";
const char kReport[] = "Station report\nTemperature: 30 F (-1 C)\n";
const char kOutside[] = "a file beside the served directory\n";

struct Reply {
    // Starts as a failure because CURLE_OK is 0: if no handle can be made, Fetch returns this
    // Reply untouched and it must not read as a success.
    CURLcode code = CURLE_FAILED_INIT;
    long status = 0;
    std::string body;
    std::string contentType;
};

// libcurl may hand over one body in several pieces, so each is appended. Returning fewer bytes
// than were given would make it abort the transfer.
size_t Collect(char *data, size_t size, size_t count, void *body) {
    static_cast<std::string *>(body)->append(data, size * count);
    return size * count;
}

// proxy empty: a direct request, whatever the environment says.
Reply Fetch(const std::string &url, const std::string &proxy = "") {
    Reply reply;
    CURL *curl = curl_easy_init();
    if (curl == nullptr)
        return reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    // An empty list overrides no_proxy from the environment, which could otherwise send a proxied
    // row straight to the real host.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    // Without this libcurl would shorten "/../outside.txt" to "/outside.txt" before sending, and
    // the parent-segment rows would no longer test the server.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L); // send ".." as it stands
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    reply.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    // The string belongs to the handle, so it is copied before the cleanup; it stays null when the
    // reply has no Content-Type.
    char *type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr)
        reply.contentType = type;
    curl_easy_cleanup(curl);
    return reply;
}

void Write(const fs::path &file, const std::string &content) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // server is asked for them.
    std::ofstream(file, std::ios::binary) << content;
}

// base/docs is served; base/outside.txt lies beside it.
class DemoServerTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    void SetUp() override {
        const char *tmp = std::getenv("TMPDIR");
        // mkdtemp writes the unique name over the X's in place, so the pattern must be a writable
        // string and afterwards holds the directory's path. An empty TMPDIR counts as unset.
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/demo-docs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        fs::path docs = base_ / "docs";
        Write(docs / "xml.php", kForecast);
        Write(docs / "pub/data/UUEE.TXT", kReport);
        Write(base_ / "outside.txt", kOutside);
        fs::create_directories(docs / "empty_dir");
        fs::create_symlink(docs / "xml.php", docs / "link_inside");
        fs::create_symlink(base_ / "outside.txt", docs / "link_outside");
        fs::create_directory_symlink(base_, docs / "dir_link_outside");
        std::string error;
        ASSERT_TRUE(server_.start(docs.string(), &error)) << error;
        ASSERT_NE(server_.port(), 0);
    }

    void TearDown() override {
        server_.stop();
        std::error_code ignored;
        // remove_all deletes links without following them, so dir_link_outside, which points back
        // at base_, causes no loop. The error_code form keeps a failed removal from throwing out
        // of the teardown.
        fs::remove_all(base_, ignored);
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }

    fs::path base_;
    DemoServer server_;
};

struct ServedCase {
    const char *name;
    const char *url;  // a path: asked directly; a URL: through the proxy
    const char *body; // null: not served
    const char *contentType;
};

void PrintTo(const ServedCase &c, std::ostream *out) { *out << c.name; }

// The escaping rows name a file that exists: from docs/pub, "../../outside.txt" climbs to
// base/outside.txt. A 404 there therefore means refused, not merely absent.
const ServedCase kServedCases[] = {
    {"OriginForm", "/xml.php?id=7285", kForecast, "text/xml"},
    {"OriginFormPlainText", "/pub/data/UUEE.TXT", kReport, "text/plain"},
    {"ProxyForm", "http://rp5.ru/xml.php?id=7285", kForecast, "text/xml"},
    {"ProxyFormWithPort", "http://tgftp.nws.noaa.gov:8080/pub/data/UUEE.TXT", kReport, "text/plain"},
    {"DoubledSlashes", "//pub//data/./UUEE.TXT", kReport, "text/plain"},
    {"LinkInsideTheRoot", "/link_inside", kForecast, "text/xml"},
    {"UnknownPath", "/auto/wui/geo/ForecastXML/index.xml", nullptr, nullptr},
    {"ProxyFormUnknownPath", "http://rp5.ru/missing.php", nullptr, nullptr},
    {"Directory", "/empty_dir", nullptr, nullptr},
    {"Root", "/", nullptr, nullptr},
    {"ParentSegment", "/../outside.txt", nullptr, nullptr},
    {"EncodedParentSegment", "/%2e%2e/outside.txt", nullptr, nullptr},
    {"ProxyFormParentSegment", "http://rp5.ru/pub/../../outside.txt", nullptr, nullptr},
    {"LinkOutOfTheRoot", "/link_outside", nullptr, nullptr},
    {"DirectoryLinkOutOfTheRoot", "/dir_link_outside/outside.txt", nullptr, nullptr},
    {"EncodedNulByte", "/xml.php%00.txt", nullptr, nullptr},
};

class ServedPaths : public DemoServerTest, public testing::WithParamInterface<ServedCase> {};

// Only documents inside the root are answered.
TEST_P(ServedPaths, Answers) {
    const ServedCase &c = GetParam();
    bool proxied = c.url[0] != '/';
    Reply reply = proxied ? Fetch(c.url, origin()) : Fetch(origin() + c.url);
    ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
    if (c.body == nullptr) {
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.body.find(kOutside), std::string::npos);
        return;
    }
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, c.body);
    // Only the start is compared, so parameters such as a charset may follow the type.
    EXPECT_EQ(reply.contentType.rfind(c.contentType, 0), 0u) << reply.contentType;
}

INSTANTIATE_TEST_SUITE_P(Requests, ServedPaths, testing::ValuesIn(kServedCases),
                         [](const testing::TestParamInfo<ServedCase> &info) { return info.param.name; });

TEST_F(DemoServerTest, RefusesConnectionsOnceStopped) {
    // Built before the stop, because port() is 0 afterwards and origin() would then name port 0.
    std::string url = origin() + "/xml.php";
    ASSERT_EQ(Fetch(url).status, 200);
    server_.stop();
    EXPECT_EQ(server_.port(), 0);
    EXPECT_EQ(Fetch(url).code, CURLE_COULDNT_CONNECT);
}

TEST_F(DemoServerTest, ServesAgainAfterARestart) {
    std::string error;
    // SetUp has already started this server, so this is a second start with no stop() between;
    // origin() is read again afterwards because the port may differ.
    ASSERT_TRUE(server_.start((base_ / "docs").string(), &error)) << error;
    EXPECT_EQ(Fetch(origin() + "/xml.php").body, kForecast);
}

TEST(DemoServer, ProxyUrlNamesTheLoopbackPort) {
    DemoServer server;
    std::string error;
    ASSERT_TRUE(server.start(fs::temp_directory_path().string(), &error)) << error;
    EXPECT_EQ(server.proxyUrl(), "http://127.0.0.1:" + std::to_string(server.port()));
}

TEST(DemoServer, DoesNotStartWithoutItsDirectory) {
    DemoServer server;
    std::string error;
    EXPECT_FALSE(server.start("/nonexistent/demo-documents", &error));
    EXPECT_NE(error.find("/nonexistent/demo-documents"), std::string::npos) << error;
    EXPECT_EQ(server.port(), 0);
}

} // namespace
