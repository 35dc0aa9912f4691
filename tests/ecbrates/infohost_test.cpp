// ecbrates.so driven by build/bin/infohost, the rates served by the
// loopback server that ECBRATES_HOST names.
#include <string>

#include <gtest/gtest.h>

#include "host_process.h"
#include "loopback_server.h"

namespace {

// Runs the plug-in inside the host program against one canned reply and searches the printed text.
// The lines are matched with their padding and line end, so the column alignment and the
// month-first date of the C locale are checked along with the rates.
TEST(EcbratesInfohost, GivesTheEuroAndThePoundInDollars) {
    loopback::Server server{loopback::Script{loopback::Step::send(
        loopback::response(200, "OK", loopback::fixture("ecbrates/eurofxref-daily.xml")))}};

    HostRun run = RunInfohost({"--once", "ecbrates", "list=EUR GBP", "base=USD"},
                              {"ECBRATES_HOST=127.0.0.1:" + std::to_string(server.port()), "LC_ALL=C", "LANGUAGE="});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Euro:                   EUR 1.0412 USD\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("British Pound Sterling: GBP 1.2526 USD\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Date:                   12/18/2026\n"), std::string::npos) << run.out;
}

TEST(EcbratesInfohost, SpeaksRussian) {
    loopback::Server server{loopback::Script{loopback::Step::send(
        loopback::response(200, "OK", loopback::fixture("ecbrates/eurofxref-daily.xml")))}};

    // The bank's document gives no rouble rate, so the text looked for below is the translated
    // error and not a rate line.
    HostRun run = RunInfohost({"--once", "ecbrates", "list=MXN", "base=RUB"},
                              {"ECBRATES_HOST=127.0.0.1:" + std::to_string(server.port()), "LC_ALL=C.UTF-8",
                               "LANGUAGE=ru"});

    EXPECT_NE(run.out.find("Нет курса базовой валюты"), std::string::npos) << run.out << run.err;
}

TEST(EcbratesInfohost, RefusesABaseThatIsNoCode) {
    // No server is started: "euro" has four letters, so the settings are refused before any
    // download. The message must quote the key and the value as given.
    HostRun run = RunInfohost({"--once", "ecbrates", "list=USD", "base=euro"}, {"LC_ALL=C"});
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.err.find("base = 'euro'"), std::string::npos) << run.err;
}

} // namespace
