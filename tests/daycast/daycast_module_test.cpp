// daycast.so as a host sees it: loaded, configured, updated from a local
// server that serves the sample document, its results read.
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loopback_server.h"
#include "test_host.h"

namespace {

using testhost::Fields;

// Loads the built plugin and takes it through a host's whole sequence: InitModule, Init, Update,
// GetResult, Store, Done, DoneModule. This function supplies the document that the local server
// sends back, and the test then follows it through download, parsing and translation to the fields
// a host would show. The server must be running and DAYCAST_HOST set before InitModule is called.
std::string SampleDocument() {
    std::ifstream in(DAYCAST_SAMPLE, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that did not open leaves the stream failed, which is neither good nor at its end, and
    // the path is printed. ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(in.good() || in.eof()) << DAYCAST_SAMPLE;
    return bytes.str();
}

TEST(DaycastModule, DownloadsTheSampleForecastAndReportsItsDays) {
    testhost::Host &host = testhost::Host::instance();
    host.reset();
    // Only this text has a translation; "Partly Cloudy" and "Overcast" must come through as they
    // are.
    host.translations["Snow"] = "Schnee";
    std::setlocale(LC_TIME, "C");

    loopback::Server server({loopback::Step::send(loopback::response(200, "OK", SampleDocument()))});
    setenv("DAYCAST_HOST", ("127.0.0.1:" + std::to_string(server.port())).c_str(), 1);

    testhost::Module module(testhost::pluginPath("daycast"));
    ASSERT_TRUE(module.ok()) << module.error();
    // Checked before the first call, so a missing symbol ends the test instead of crashing it.
    ASSERT_NE(module.InitModule, nullptr);
    ASSERT_NE(module.DoneModule, nullptr);
    ASSERT_NE(module.exports, nullptr);
    EXPECT_STREQ(module.exports->description, "@#Morvane:0.1.1#@ weather plugin");
    EXPECT_EQ(module.exports->count, 8u);

    const PluginInfo *info = module.GetInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->shortName, "Wunderground");
    EXPECT_EQ(info->title, info->shortName);
    EXPECT_STREQ(info->home, "http://www.wunderground.com/");
    EXPECT_EQ(info->instanceSize, 808u); // a query pointer, four 32-bit fields and the 784-byte area

    module.InitModule(host.services());
    // Sized by what the module reports, as a host would do it, and filled so that Init cannot
    // count on zeroed memory.
    std::vector<unsigned char> block(info->instanceSize, 0xAB);
    testhost::FieldList settings;
    // Set but empty, which is what lets the station code under "ICAO" take over.
    settings.set("wundgr.query", "");
    settings.set("ICAO", "UUEE");
    ASSERT_EQ(module.Init(settings.handle(), block.data()), 0u);

    EXPECT_EQ(module.Update(block.data(), 0), 1u);
    DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
    testhost::FieldList output;
    EXPECT_EQ(module.GetResult(block.data(), &prefs, output.handle()), 0u);
    Fields fields = output.fields();
    // Seven days of three fields and six separators make 27.
    ASSERT_EQ(fields.size(), 7u * 3 + 6); // seven of the sample's eight days
    // Seven fields cover the first day, one separator and the second day, enough to show the order
    // and the translated "Snow".
    EXPECT_EQ(Fields(fields.begin(), fields.begin() + 7), (Fields{
                                                              {"Time", "12/22/2026, 9:00 PM MSK"},
                                                              {"Temperature", "-5..-1C"},
                                                              {"Falls", "Partly Cloudy"},
                                                              {"-", "-"},
                                                              {"Time", "12/23/2026, 9:00 PM MSK"},
                                                              {"Temperature", "-7..-2C"},
                                                              {"Falls", "Schnee"},
                                                          }));
    // The last field belongs to the seventh day, so no separator follows it.
    EXPECT_EQ(fields.back(), (testhost::Fields::value_type{"Falls", "Overcast"}));

    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /auto/wui/geo/ForecastXML/index.xml?query=UUEE HTTP/1.1\r\n", 0), 0u)
        << requests[0];
    // The line breaks on both sides make sure this is a complete header line and not part of a
    // longer one.
    EXPECT_NE(requests[0].find("\r\nAccept: text/plain, text/html, text/xml, application/xml\r\n"), std::string::npos)
        << requests[0];

    testhost::FieldList stored;
    EXPECT_EQ(module.Store(block.data(), stored.handle()), 0u);
    // The fallback has become the query: the code that came in as "ICAO" is stored under the
    // query's key.
    EXPECT_EQ(stored.fields(), (Fields{{"wundgr.query", "UUEE"}}));

    // The instance goes first, while the module it belongs to is still set up.
    module.Done(block.data());
    module.DoneModule();
    unsetenv("DAYCAST_HOST");
}

} // namespace
