// Every plug-in against every fault a server can play: refused, silent,
// reset, error statuses, redirects, replies that are not HTTP or not a
// document, bodies past the store's limit, a drip past the deadline and a
// header too large; and one fault of the host's disk, a full one. Each row checks what the user is shown, and that the
// download leaves no temporary file and no descriptor behind.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ecshttp.h"
#include "loopback_server.h"
#include "open_descriptors.h"
#include "plugin_run.h"
#include "plugins_under_test.h"
#include "test_host.h"

namespace {

using faults::PluginUnderTest;
using loopback::Script;
using loopback::Step;
using testhost::Fields;

constexpr uint32_t kConnectMs = 2000;
constexpr uint32_t kStallMs = 5000;      // rows that do not stall
constexpr uint32_t kShortStallMs = 300;  // rows that wait for the stall time-out
constexpr uint32_t kDeadlineMs = 800;    // the drip row's deadline
constexpr uint32_t kDefaultConnectMs = 30000, kDefaultStallMs = 60000, kDefaultDeadlineMs = 120000;

Fields Error(const char *text) {
    return {{"ERROR", text}};
}

std::string Ok(const std::string &body, const std::string &extraHeaders = {}) {
    return loopback::response(200, "OK", body, extraHeaders);
}

std::string Redirect(const std::string &location) {
    return loopback::response(302, "Found", "", "Location: " + location + "\r\n");
}

// One fault: what each connection plays, and what the plug-in then shows.
struct Fault {
    const char *name;
    std::function<std::vector<Script>(const PluginUnderTest &)> scripts; // empty: nothing listens
    std::function<Fields(const PluginUnderTest &)> shows;
    uint32_t stallMs = kStallMs;
    uint32_t deadlineMs = 0; // 0: the default
    bool fullDisk = false;   // the temporary file is a link to /dev/full: no write succeeds
};

std::vector<Script> Plays(Script script) {
    return {std::move(script)};
}

// The same error text whatever the plug-in.
std::function<Fields(const PluginUnderTest &)> ShowsError(const char *text) {
    return [text](const PluginUnderTest &) { return Error(text); };
}

const std::vector<Fault> kFaults = {
    {"Refused", [](const PluginUnderTest &) { return std::vector<Script>{}; },
     ShowsError("Connection refused")},
    {"Silent", [](const PluginUnderTest &) { return Plays({Step::pause(30000)}); },
     ShowsError("no byte from the server for 0.3 s"), kShortStallMs},
    {"ResetMidBody",
     [](const PluginUnderTest &p) {
         std::string whole = Ok(p.document());
         return Plays({Step::send(whole.substr(0, whole.size() - 100)), Step::pause(100), Step::reset()});
     },
     ShowsError("Connection lost")},
    {"NotFound",
     [](const PluginUnderTest &) { return Plays({Step::send(loopback::response(404, "Not Found", "gone"))}); },
     ShowsError("HTTP/1.1 404 Not Found")},
    {"ServerError",
     [](const PluginUnderTest &) {
         return Plays({Step::send(loopback::response(500, "Internal Server Error", "oops"))});
     },
     ShowsError("HTTP/1.1 500 Internal Server Error")},
    {"RedirectChain",
     [](const PluginUnderTest &p) {
         return std::vector<Script>{{Step::send(Redirect("/moved/1"))},
                                    {Step::send(Redirect("/moved/2"))},
                                    {Step::send(Redirect("/moved/3"))},
                                    {Step::send(Ok(p.document()))}};
     },
     [](const PluginUnderTest &p) { return p.documentResult; }},
    {"RedirectLoop", [](const PluginUnderTest &) { return Plays({Step::send(Redirect("/again"))}); },
     ShowsError("Invalid response")},
    {"RedirectToFtp", [](const PluginUnderTest &) { return Plays({Step::send(Redirect("ftp://127.0.0.1/x"))}); },
     ShowsError("Invalid response")},
    {"NotHttp", [](const PluginUnderTest &) { return Plays({Step::send("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n")}); },
     ShowsError("Invalid response")},
    {"Empty200", [](const PluginUnderTest &) { return Plays({Step::send(Ok(""))}); },
     [](const PluginUnderTest &p) { return p.emptyResult; }},
    {"Truncated", [](const PluginUnderTest &p) { return Plays({Step::send(Ok(p.truncated()))}); },
     [](const PluginUnderTest &p) { return p.truncatedResult; }},
    {"PlainText200",
     [](const PluginUnderTest &) { return Plays({Step::send(Ok("Service unavailable, try again later.\n"))}); },
     [](const PluginUnderTest &p) { return p.notDocumentResult; }},
    {"LargeInLimit",
     [](const PluginUnderTest &p) { return Plays({Step::send(Ok(p.padded(p.bodyLimit - p.bodyLimit / 16)))}); },
     [](const PluginUnderTest &p) { return p.documentResult; }},
    // A body past the limit ends the download with nothing shown.
    {"Oversized",
     [](const PluginUnderTest &p) { return Plays({Step::send(Ok(p.padded(p.bodyLimit + p.bodyLimit / 16)))}); },
     [](const PluginUnderTest &) { return Fields{}; }},
    // One byte every 50 ms: never silent for the stall time-out.
    {"DripPastDeadline",
     [](const PluginUnderTest &) {
         return Plays(loopback::drip("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 200, 50));
     },
     ShowsError("the download took longer than 0.8 s"), kStallMs, kDeadlineMs},
    // Not the server's fault but the disk's: the file's failure is named,
    // and a body kept in memory does not care.
    {"DiskFull", [](const PluginUnderTest &p) { return Plays({Step::send(Ok(p.document()))}); },
     [](const PluginUnderTest &p) {
         return p.bodyInFile ? Error("cannot write the temporary file: No space left on device") : p.documentResult;
     },
     kStallMs, 0, true},
    {"HugeHeader",
     [](const PluginUnderTest &p) {
         return Plays({Step::send(Ok(p.document(), "X-Filler: " + std::string(200 * 1024, 'h') + "\r\n"))});
     },
     ShowsError("Invalid response")},
};

void PrintTo(const Fault &fault, std::ostream *out) {
    *out << fault.name;
}

std::vector<std::string> FilesIn(const std::string &directory) {
    std::vector<std::string> names;
    if (DIR *dir = opendir(directory.c_str())) {
        while (dirent *entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

class Matrix : public testing::TestWithParam<std::tuple<PluginUnderTest, Fault>> {
  protected:
    static void SetUpTestSuite() {
        // Loopback only: no proxy from the environment may step in.
        for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        setenv("no_proxy", "*", 1);
    }
    void SetUp() override { testhost::Host::instance().reset(); }
    void TearDown() override {
        HTTPClntSetTimeouts(kDefaultConnectMs, kDefaultStallMs);
        HTTPClntSetDeadline(kDefaultDeadlineMs);
    }
};

TEST_P(Matrix, Shows) {
    const auto &[plugin, fault] = GetParam();
    HTTPClntSetTimeouts(kConnectMs, fault.stallMs);
    if (fault.deadlineMs != 0) {
        HTTPClntSetDeadline(fault.deadlineMs);
    }
    const std::string &tempDir = testhost::Host::instance().tempDir();
    std::vector<std::string> filesBefore = FilesIn(tempDir);
    std::set<int> before = testhost::OpenDescriptors();
    const std::string fullLink = tempDir + "/full.tmp";
    if (fault.fullDisk) {
        ASSERT_EQ(symlink("/dev/full", fullLink.c_str()), 0);
        testhost::Host::instance().tempNameOverride = fullLink;
    }
    testhost::InstanceRun run;
    {
        std::vector<Script> scripts = fault.scripts(plugin);
        std::optional<loopback::Server> server;
        if (!scripts.empty())
            server.emplace(scripts);
        uint16_t port = server ? server->port() : loopback::unusedPort();
        testhost::PluginSession session(plugin.setup, port);
        ASSERT_TRUE(session.ok()) << session.error();
        testhost::EventSem cancel;
        run = session.runInstance(cancel.handle());
    }
    ASSERT_TRUE(run.ready);
    EXPECT_EQ(run.updated, 1u);
    EXPECT_EQ(run.result, fault.shows(plugin));
    if (fault.fullDisk) {
        // A plug-in that took the name removes it, the link with it.
        bool linkLeft = unlink(fullLink.c_str()) == 0;
        EXPECT_EQ(linkLeft, !plugin.bodyInFile) << "the temporary file's name";
    }
    EXPECT_EQ(FilesIn(tempDir), filesBefore) << "temporary file left";
    EXPECT_EQ(testhost::OpenDescriptors(), before) << "descriptor left open";
}

std::string RowName(const testing::TestParamInfo<Matrix::ParamType> &info) {
    return std::string(std::get<0>(info.param).setup.name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Fault, Matrix,
                         testing::Combine(testing::ValuesIn(faults::PluginsUnderTest()), testing::ValuesIn(kFaults)),
                         RowName);

} // namespace

// Readable parameter values in gtest's messages.
namespace faults {
void PrintTo(const PluginUnderTest &plugin, std::ostream *out) {
    *out << plugin.setup.name;
}
} // namespace faults
