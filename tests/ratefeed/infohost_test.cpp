// ratefeed.so driven by build/bin/infohost, the sample document served by
// the loopback server that RATEFEED_HOST names.
#include <string>

#include <gtest/gtest.h>

#include "host_process.h"
#include "loopback_server.h"

namespace {

TEST(RatefeedInfohost, PrintsTheSelectedRates) {
    loopback::Server server{loopback::Script{loopback::Step::send(
        loopback::response(200, "OK", loopback::fixture("ratefeed/XML_daily_eng.asp")))}};

    HostRun run = RunInfohost({"--once", "ratefeed", "cbr.list=USD EUR AMD GEL MDL CNY  JPY", "--store"},
                              {"RATEFEED_HOST=127.0.0.1:" + std::to_string(server.port())});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, loopback::fixture("ratefeed/selected.infohost.out"));
    EXPECT_EQ(server.connections(), 1);
}

// The codes as a person writes them: any case, commas between; a code
// the bank does not list is named, and {USD} is the rate alone.
TEST(RatefeedInfohost, CodesInAnyCaseWithCommas) {
    loopback::Server server{loopback::Script{
        loopback::Step::send(loopback::response(200, "OK", loopback::fixture("ratefeed/XML_daily_eng.asp"))),
        loopback::Step::send(loopback::response(200, "OK", loopback::fixture("ratefeed/XML_daily_eng.asp")))}};
    std::vector<std::string> env = {"RATEFEED_HOST=127.0.0.1:" + std::to_string(server.port())};
    HostRun run = RunInfohost({"--once", "ratefeed", "cbr.list=usd,eur;xyz"}, env);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "ratefeed\n  US Dollar: USD 78,7384 rub\n  Euro:      EUR 91,6850 rub\n"
                       "  XYZ:       not in the bank's list\n");
    HostRun bar = RunInfohost({"--once", "--format", "i3blocks", "--template", "{USD} {icon@2}", "ratefeed",
                               "cbr.list=eur usd"},
                              env);
    // The short text: the dollar's rate by its code, the symbol of the
    // second currency in the document's order (the euro).
    std::size_t second = bar.out.find('\n') + 1;
    EXPECT_EQ(bar.out.substr(second, bar.out.find('\n', second) - second), "78,7384 \u20AC") << bar.out;
}

// A nominal-1 currency without a name has the empty key; the host still
// shows its value in every format that lists fields.
TEST(RatefeedInfohost, ShowsTheCurrencyWithoutAName) {
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ValCurs Date=\"02.01.2026\">"
        "<Valute><CharCode>XDR</CharCode><Nominal>1</Nominal><Name></Name><Value>101,5</Value></Valute>"
        "<Valute><CharCode>USD</CharCode><Nominal>1</Nominal><Name>US Dollar</Name><Value>78,7</Value></Valute>"
        "</ValCurs>\n";
    struct Case {
        const char *format;
        std::string shows;
    } cases[] = {
        {"text", "  :          XDR 101,5 rub\n  US Dollar: USD 78,7 rub\n"},
        {"json", "[\"\",\"XDR 101,5 rub\"],[\"US Dollar\",\"USD 78,7 rub\"]"},
        {"waybar", "\\n  : XDR 101,5 rub\\n  US Dollar: USD 78,7 rub"},
        {"i3blocks", "ratefeed: XDR 101,5 rub USD 78,7 rub\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        loopback::Server server{loopback::Script{loopback::Step::send(loopback::response(200, "OK", document))}};
        HostRun run = RunInfohost({"--once", "--format", c.format, "ratefeed", "cbr.list=XDR USD"},
                                  {"RATEFEED_HOST=127.0.0.1:" + std::to_string(server.port())});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(c.shows), std::string::npos) << run.out;
    }
}

TEST(RatefeedInfohost, RefusesAMissingList) {
    HostRun run = RunInfohost({"--once", RATEFEED_PLUGIN}, {"RATEFEED_HOST=127.0.0.1:" + std::to_string(loopback::unusedPort())});
    EXPECT_EQ(run.exitCode, 3) << run.out;
}

} // namespace
