// HTTPClntSetProxy: later opens go through the proxy named, and an empty
// name goes back to the environment's (here: none).
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ecshttp.h"
#include "loopback_server.h"

namespace {

// Runs one GET to its end: the status, 0 when the transfer failed.
uint32_t Get(const std::string &url) {
    uint32_t connection = 0;
    if (HTTPClntOpen(url.c_str(), &connection, 33, FIELD_LIST_NONE) != HTTP_OK)
        return 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    uint32_t rc = HTTP_NOTHING_YET;
    while (std::chrono::steady_clock::now() < deadline) {
        rc = HTTPClntWait(connection, 1);
        if (rc == HTTP_OK) {
            char buffer[512];
            uint32_t count = 0;
            rc = HTTPClntRead(connection, buffer, sizeof buffer, &count);
        }
        if (rc != HTTP_OK && rc != HTTP_NOTHING_YET)
            break;
    }
    uint32_t status = 0;
    if (rc == HTTP_COMPLETE)
        HTTPClntGetStatusCode(connection, &status);
    HTTPClntClose(connection);
    return status;
}

class Proxy : public testing::Test {
  protected:
    void TearDown() override { HTTPClntSetProxy(nullptr); }
};

TEST_F(Proxy, LaterOpensGoThroughTheProxyUntilItIsCleared) {
    loopback::Server server{loopback::Script{loopback::Step::send(loopback::response(200, "OK", "body"))}};
    std::string proxy = "http://127.0.0.1:" + std::to_string(server.port());
    ASSERT_EQ(HTTPClntSetProxy(proxy.c_str()), HTTP_OK);
    // A name that never resolves: only the proxy can answer for it.
    EXPECT_EQ(Get("http://forecast.example.test/xml.php?id=7285"), 200u);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].rfind("GET http://forecast.example.test/xml.php?id=7285 HTTP/1.1\r\n", 0), 0u)
        << server.requests()[0];

    ASSERT_EQ(HTTPClntSetProxy(""), HTTP_OK);
    EXPECT_EQ(Get(server.url("/direct")), 200u);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].rfind("GET /direct HTTP/1.1\r\n", 0), 0u) << server.requests()[1];
}

} // namespace
