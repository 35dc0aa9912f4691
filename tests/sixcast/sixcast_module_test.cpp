// sixcast.so as a host sees it: loaded, configured, updated from a local
// server, its results read.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loopback_server.h"
#include "test_host.h"
#include "test_locale.h"

namespace {

using testhost::Fields;

// Takes one instance through the module's calls in the order the host makes them: InitModule,
// Init, Update, GetResult, Store, Done, DoneModule.
TEST(SixcastModule, DownloadsAForecastAndReportsItsFields) {
    testhost::Host &host = testhost::Host::instance();
    host.reset();
    // Both translations are set before InitModule receives the host services. "snow with a rain"
    // is a word of its own and stays untranslated in the results.
    host.translations["snow"] = "Schnee";
    host.translations["mm Hg"] = "mmHg";
    std::string why;
    ASSERT_TRUE(UseTimeLocale("de_DE.UTF-8", &why)) << why;

    loopback::Server server(
        {loopback::Step::send(loopback::response(200, "OK", loopback::fixture("sixcast/forecast.xml")))});
    // The address includes the port the running server reports, so the server has to exist first.
    // The final 1 replaces a value already in the environment.
    setenv("SIXCAST_HOST", ("127.0.0.1:" + std::to_string(server.port())).c_str(), 1);

    testhost::Module module(testhost::pluginPath("sixcast"));
    ASSERT_TRUE(module.ok()) << module.error();
    ASSERT_NE(module.InitModule, nullptr);
    ASSERT_NE(module.DoneModule, nullptr);
    ASSERT_NE(module.exports, nullptr);
    EXPECT_STREQ(module.exports->description, "@#Morvane:0.1.1#@ weather plugin");

    const PluginInfo *info = module.GetInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->shortName, "rp5");
    EXPECT_EQ(info->instanceSize, 744u); // five 144-byte records behind a 24-byte header
    EXPECT_STREQ(info->title, "rp5.ru");
    EXPECT_STREQ(info->home, "http://rp5.ru/");
    EXPECT_STREQ(info->description, "Weather forecast the next six days and the information on actual weather.");

    module.InitModule(host.services());
    // The block is filled with 0xAB because Init may not count on zeroed memory from the host.
    std::vector<unsigned char> block(info->instanceSize, 0xAB);
    testhost::FieldList settings;
    settings.set("rp5.id", "274");
    ASSERT_EQ(module.Init(settings.handle(), block.data()), 0u);

    EXPECT_EQ(module.Update(block.data(), 0), 1u);
    DisplayPrefs prefs{0, 0, "F"}; // Fahrenheit
    testhost::FieldList output;
    EXPECT_EQ(module.GetResult(block.data(), &prefs, output.handle()), 0u);
    // The "-" pair separates the two timesteps, and none follows the last.
    EXPECT_EQ(output.fields(), (Fields{
                                   {"Time", "5.03.2009 09:00"}, {"Cloud Cover", "40%"},
                                   {"Pressure", "752 mmHg"},    {"Temperature", "27F"},
                                   {"Humidity", "81%"},         {"Wind", "south-west, 4 m/sec"},
                                   {"Falls", "snow with a rain"}, {"-", "-"},
                                   {"Time", "5.03.2009 15:00"}, {"Cloud Cover", "100%"},
                                   {"Pressure", "749 mmHg"},    {"Temperature", "34F"},
                                   {"Humidity", "93%"},         {"Wind", "east, 6 m/sec"},
                                   {"Falls", "Schnee"},
                               }));
    // These are the Celsius values behind the output: -3 gives 26.6, shown as 27F, and 1 gives
    // 33.8, shown as 34F.
    EXPECT_EQ(host.displayCalls, (std::vector<int32_t>{-3, 1}));
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // request without fixing its other headers.
    EXPECT_EQ(requests[0].rfind("GET /xml.php?id=274 HTTP/1.1\r\n", 0), 0u) << requests[0];

    testhost::FieldList stored;
    EXPECT_EQ(module.Store(block.data(), stored.handle()), 0u);
    EXPECT_EQ(stored.fields(), (Fields{{"rp5.id", "274"}}));

    // The instance ends before the module, the reverse of InitModule followed by Init.
    module.Done(block.data());
    module.DoneModule();
    unsetenv("SIXCAST_HOST");
    std::setlocale(LC_TIME, "C");
}

} // namespace
