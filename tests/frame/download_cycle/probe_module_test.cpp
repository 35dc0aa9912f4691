// The cycle end to end: the cycle_probe module, loaded as a host loads it,
// downloads from the loopback server, reads the document with the XML
// access functions and reports through GetResult.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ecshttp.h"
#include "loopback_server.h"
#include "test_host.h"

namespace {

using loopback::Step;
using testhost::Fields;
using testhost::Host;

const Fields kItems = {{"Temperature", "21"}, {"Wind", "NW & gusting"}, {"Empty", ""}};

// Takes the module through the host's order of calls: InitModule, Init, Update, GetResult, Done,
// DoneModule. Init, Update, GetResult and Done all work on the same block_, so what one cycle
// leaves there is what the next one starts from.
class ProbeModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Host::instance().reset();
        HTTPClntSetTimeouts(2000, 5000);
        ASSERT_TRUE(module_.ok()) << module_.error();
        ASSERT_NE(module_.InitModule, nullptr);
        module_.InitModule(Host::instance().services());
        // The module states how large its instance is and the host owns the memory; make_unique
        // fills the array with zeros, so Init starts from a cleared block.
        block_ = std::make_unique<unsigned char[]>(module_.GetInfo()->instanceSize);
    }

    void TearDown() override {
        // Done is for an instance that Init accepted; without one there is nothing to end.
        if (initialised_)
            module_.Done(block_.get());
        module_.DoneModule();
        std::error_code error;
        // Runs after the failed and cancelled downloads too. With an error code is_empty answers
        // false on failure, so a directory that cannot be read also fails the check.
        EXPECT_TRUE(std::filesystem::is_empty(Host::instance().tempDir(), error))
            << "a temporary file was left behind";
    }

    // A refusal leaves this helper before the flag is set, so TearDown then skips Done.
    void Init(const std::string &url) {
        testhost::FieldList settings;
        settings.set("probe.url", url);
        ASSERT_EQ(module_.Init(settings.handle(), block_.get()), 0u);
        initialised_ = true;
    }

    // Each call collects into a new list, so fields from an earlier cycle cannot stand in for ones
    // the module did not write.
    Fields Result() {
        testhost::FieldList output;
        EXPECT_EQ(module_.GetResult(block_.get(), &prefs_, output.handle()), 0u);
        return output.fields();
    }

    testhost::Module module_{CYCLE_PROBE_PATH};
    std::unique_ptr<unsigned char[]> block_;
    bool initialised_ = false;
    DisplayPrefs prefs_{0, DISPLAY_CELSIUS, "C"};
    testhost::EventSem cancel_;
};

TEST_F(ProbeModuleTest, DownloadedDocumentIsReported) {
    loopback::Server server({Step::send(loopback::response(200, "OK", loopback::fixture("cycle/items.xml")))});
    Init(server.url("/items.xml"));

    EXPECT_EQ(module_.Update(block_.get(), cancel_.handle()), 1u);

    EXPECT_EQ(Result(), kItems);
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string head = server.requests()[0];
    // rfind from position 0 matches at the very start only, and the blank after the path shows
    // that nothing was added to it.
    EXPECT_EQ(head.rfind("GET /items.xml ", 0), 0u);
    EXPECT_NE(head.find("\r\nUser-Agent: eComStation\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nConnection: close\r\n"), std::string::npos);
}

TEST_F(ProbeModuleTest, ErrorTextReplacesTheResultsUntilTheNextDocument) {
    loopback::Server server(std::vector<loopback::Script>{{Step::send(loopback::response(404, "Not Found", "gone"))},
                             {Step::send(loopback::response(200, "OK", loopback::fixture("cycle/items.xml")))}});
    Init(server.url("/items.xml"));

    EXPECT_EQ(module_.Update(block_.get(), cancel_.handle()), 1u);
    EXPECT_EQ(Result(), (Fields{{"ERROR", "HTTP/1.1 404 Not Found"}}));

    EXPECT_EQ(module_.Update(block_.get(), cancel_.handle()), 1u);
    EXPECT_EQ(Result(), kItems);
}

// An error text overwrites the records; a later cycle that clears the flag
// but reads nothing (here: no temporary file name, then a broken document)
// must not show the text's bytes as records.
TEST_F(ProbeModuleTest, RecordsOverwrittenByAnErrorAreNeverShown) {
    // Three scripts for four Updates: the cycle without a temporary file name is expected to end
    // before it asks the server, which leaves broken.xml for the last one.
    loopback::Server server(std::vector<loopback::Script>{{Step::send(loopback::response(200, "OK", loopback::fixture("cycle/items.xml")))},
                             {Step::send(loopback::response(500, "Internal Server Error", ""))},
                             {Step::send(loopback::response(200, "OK", loopback::fixture("cycle/broken.xml")))}});
    Init(server.url("/items.xml"));
    ASSERT_EQ(module_.Update(block_.get(), cancel_.handle()), 1u);
    ASSERT_EQ(Result(), kItems);
    ASSERT_EQ(module_.Update(block_.get(), cancel_.handle()), 1u);
    ASSERT_EQ(Result(), (Fields{{"ERROR", "HTTP/1.1 500 Internal Server Error"}}));

    Host::instance().giveTempNames = false;
    EXPECT_EQ(module_.Update(block_.get(), cancel_.handle()), 0u);
    EXPECT_EQ(Result(), Fields{});

    Host::instance().giveTempNames = true;
    EXPECT_EQ(module_.Update(block_.get(), cancel_.handle()), 1u);
    EXPECT_EQ(Result(), Fields{});
}

TEST_F(ProbeModuleTest, CancelledDownloadReportsItsError) {
    loopback::Server server({Step::pause(20000)});
    Init(server.url("/items.xml"));
    // Posted before Update starts, so the outcome does not depend on timing; the silent server
    // cannot answer first.
    cancel_.post();

    EXPECT_EQ(module_.Update(block_.get(), cancel_.handle()), 1u);

    EXPECT_EQ(Result(), (Fields{{"ERROR", "Internal data error"}}));
}

} // namespace
