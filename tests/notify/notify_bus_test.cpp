// infohost's desktop notifications on a private session bus: dbus-daemon
// and the test's notification service (notify_recorder) started by the
// test, infohost running against the loopback server.
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "loopback_server.h"
#include "private_bus.h"

namespace {

// A reply without extra headers, for the tests that care only about the body.
std::string Ok(const std::string &body) {
    return loopback::response(200, "OK", body);
}

// A configuration file of the test's own: no HOME or XDG folder is read.
std::string WriteConfig(const std::string &folder, const std::string &text) {
    std::string path = folder + "/config.ini";
    // The temporary stream closes the file at the end of the statement, so the text is on disk
    // before infohost is started with this path.
    std::ofstream(path) << text;
    return path;
}

// The variable names the module's own host setting (ALERTFEED_HOST or RATEFEED_HOST), which points
// it at the loopback server. The empty LANGUAGE keeps the texts in English, as the expected
// notifications are written.
std::vector<std::string> Environment(const PrivateBus &bus, const char *variable, const loopback::Server &server) {
    return {bus.environment(), std::string(variable) + "=127.0.0.1:" + std::to_string(server.port()),
            "LC_ALL=C.UTF-8", "LANGUAGE=", "INFOHOST_TEST_RETRY_SECOND_MS=50"};
}

// SIGUSR1 until the server saw count requests (a refresh may be put off
// by the least gap between two).
bool RefreshUntil(HostProcess &host, const loopback::Server &server, std::size_t count) {
    // A hundred tries with 100 ms between them, so about ten seconds before giving up. The signal
    // is repeated because a single one may come too early to cause a download.
    for (int i = 0; i < 100; ++i) {
        if (server.requests().size() >= count)
            return true;
        host.signal(SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Looks once more, as the last signal may have brought its request during the final sleep.
    return server.requests().size() >= count;
}

TEST(NotifyBus, OneNotifyWhenAWarningAppearsNoneOnTheNextRounds) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ready());
    const std::string extreme = loopback::fixture("alertfeed/nws_extreme.json");
    // The same document twice: the second download must be recognised as holding the warning
    // already told of.
    loopback::Server server{std::vector<loopback::Script>{
        {loopback::Step::send(Ok(extreme))}, {loopback::Step::send(Ok(extreme))}}};
    std::string config = WriteConfig(bus.folder(), "[display]\nnotify = alert\n\n[miami]\nmodule = alertfeed\n"
                                                   "source = nws\nlatitude = 25.76\nlongitude = -80.19\n");
    HostProcess host({"--config", config, "--format", "json", "--interval", "1"},
                     Environment(bus, "ALERTFEED_HOST", server));
    // The alert has to be in the output before the calls are counted, so a failure here points to
    // the download or the module and not to the bus.
    ASSERT_TRUE(host.readUntil("\"status\":\"alert\"")) << host.output();
    ASSERT_TRUE(bus.waitForCalls(1, 5000));
    ASSERT_TRUE(RefreshUntil(host, server, 2)) << "the same warnings downloaded again";
    // With --interval 1, a second and a half takes in at least one further round, which is time
    // enough for a wrong repeat to reach the recorder.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // rounds at every second
    host.signal(SIGTERM);
    // The calls are read only after the process has ended, so the comparison below covers all that
    // it sent.
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The whole list is compared, so a second notification would fail as well as a wrong text. The
    // warning's entry ends in 2, while those for a rate or a failed download in the tests below
    // end in 1.
    EXPECT_EQ(bus.calls(), std::vector<std::string>{"infohost: miami|dialog-warning|miami: Hurricane Warning|"
                                                    "Hurricane Warning issued September 10 at 5:00AM EDT by NWS "
                                                    "Miami FL|2"});
    // The search is case-sensitive: it finds infohost's own lower-case "warning" lines, not a
    // "Hurricane Warning".
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
}

// A warning told of before a restart is not told again by the next start
// (the kept views' folder remembers it); a new warning is.
TEST(NotifyBus, AWarningToldBeforeARestartIsNotToldAgain) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ready());
    const std::string extreme = loopback::fixture("alertfeed/nws_extreme.json");
    loopback::Server server{std::vector<loopback::Script>{{loopback::Step::send(Ok(extreme))},
                                                          {loopback::Step::send(Ok(extreme))}}};
    // With share = 0 the second start has to download for itself, which the count of two requests
    // confirms. Otherwise silence on the second start might only mean that nothing was fetched.
    std::string config = WriteConfig(bus.folder(), "[display]\nnotify = alert\n\n[network]\nshare = 0\n\n"
                                                   "[miami]\nmodule = alertfeed\nsource = nws\nlatitude = 25.76\n"
                                                   "longitude = -80.19\n");
    // Both runs use the same configuration and the same folder of the bus; what is remembered
    // between them can only come from disk, since each is a new process.
    for (int start = 0; start < 2; ++start) {
        HostProcess host({"--config", config, "--once", "--format", "json"}, Environment(bus, "ALERTFEED_HOST", server));
        HostRun run = host.finish();
        EXPECT_NE(run.out.find("\"status\":\"alert\""), std::string::npos) << run.out << run.err;
        EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
    }
    EXPECT_EQ(server.requests().size(), 2u) << "each start downloads";
    // Here the wait is meant to run out: a full second without a second call is the evidence. The
    // next line then makes sure the first one did arrive.
    EXPECT_FALSE(bus.waitForCalls(2, 1000)) << "told twice";
    EXPECT_EQ(bus.calls().size(), 1u);
}

// Puts another dollar rate into the otherwise unchanged fixture. The 7 is the length of "78,7384";
// the new text may be longer, as "101,2500" is with 8. Rates are written with a decimal comma, as
// in the document.
std::string Rates(const char *usd) {
    std::string document = loopback::fixture("ratefeed/XML_daily_eng.asp");
    std::size_t at = document.find("78,7384");
    EXPECT_NE(at, std::string::npos);
    return document.replace(at, 7, usd);
}

// A rule that held when infohost ended is not told of again by the next
// start while it still holds; it is once it went back across and over.
TEST(NotifyBus, ARuleThatHeldBeforeARestartIsNotToldAgain) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ready());
    // One download for each of the four starts: over the limit of 100, still over, under it, and
    // over again.
    loopback::Server server{std::vector<loopback::Script>{{loopback::Step::send(Ok(Rates("101,2500")))},
                                                          {loopback::Step::send(Ok(Rates("102,0000")))},
                                                          {loopback::Step::send(Ok(Rates("99,0000")))},
                                                          {loopback::Step::send(Ok(Rates("103,0000")))}}};
    std::string config = WriteConfig(bus.folder(), "[network]\nshare = 0\n\n[rates]\nmodule = ratefeed\n"
                                                   "cbr.list = USD\nnotify-when = USD > 100\n");
    std::vector<std::size_t> told;
    for (int start = 0; start < 4; ++start) {
        HostProcess host({"--config", config, "--once", "--format", "json"}, Environment(bus, "RATEFEED_HOST", server));
        HostRun run = host.finish();
        EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
        // Waits for one call more than the last round had. Where none is due, as in the second
        // round (1 told, waiting for 2), the wait simply runs out after 500 ms, so its result is
        // not checked; the count taken next is what matters.
        bus.waitForCalls(told.empty() ? 1 : told.back() + 1, 500);
        told.push_back(bus.calls().size());
    }
    // 101 (told), 102 (still holds), 99 (back below), 103 (over again: told)
    EXPECT_EQ(told, (std::vector<std::size_t>{1, 1, 1, 2}));
}

TEST(NotifyBus, OneNotifyWhenTheRateCrosses) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ready());
    // The first rate lies below 100, so the rule starts out not holding. The second crosses the
    // limit and the third stays above it, which leaves exactly one crossing to tell of.
    loopback::Server server{std::vector<loopback::Script>{{loopback::Step::send(Ok(Rates("78,7384")))},
                                                          {loopback::Step::send(Ok(Rates("101,2500")))},
                                                          {loopback::Step::send(Ok(Rates("102,0000")))}}};
    std::string config = WriteConfig(bus.folder(), "[rates]\nmodule = ratefeed\ncbr.list = USD EUR\n"
                                                   "notify-when = USD > 100\n");
    HostProcess host({"--config", config, "--format", "json", "--interval", "1"},
                     Environment(bus, "RATEFEED_HOST", server));
    // Each rate has to appear in the output before the next refresh is asked for. Without these
    // waits a fast refresh could pass over a stage, and the test would no longer show which rate
    // caused the call.
    ASSERT_TRUE(host.readUntil("78,7384")) << host.output();
    ASSERT_TRUE(RefreshUntil(host, server, 2));
    ASSERT_TRUE(host.readUntil("101,2500")) << host.output();
    ASSERT_TRUE(bus.waitForCalls(1, 5000));
    ASSERT_TRUE(RefreshUntil(host, server, 3));
    ASSERT_TRUE(host.readUntil("102,0000")) << host.output();
    // Leaves time for a wrong second notification, caused by 102,0000, to arrive before the
    // process is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    host.signal(SIGTERM);
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The title is the instance and the rule as written in the configuration, and the text carries
    // the rate of the crossing, 101,2500, not the later 102,0000.
    EXPECT_EQ(bus.calls(), std::vector<std::string>{"infohost: rates|dialog-information|rates: USD > 100|"
                                                    "US Dollar is now USD 101,2500 rub|1"});
}

TEST(NotifyBus, AnInstanceThatFailsOnce) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ready());
    // Failures are told of only because error is in the list; the other tests name alert alone or
    // use a rule.
    std::string config = WriteConfig(bus.folder(), "[display]\nnotify = error, alert\n\n[rates]\nmodule = "
                                                   "ratefeed\ncbr.list = USD\n");
    // Nothing listens on this port, so the connection is refused at once and the run needs no
    // server or timeout. The port is kept as text because it appears again in the expected
    // message.
    std::string port = std::to_string(loopback::unusedPort());
    HostProcess host({"--config", config, "--once"},
                     {bus.environment(), "RATEFEED_HOST=127.0.0.1:" + port, "LC_ALL=C.UTF-8", "LANGUAGE="});
    HostRun run = host.finish();
    // The notification does not replace the exit code: a run whose only instance failed still ends
    // with a non-zero one.
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(bus.calls(), std::vector<std::string>{"infohost: rates|dialog-error|rates: the download failed|"
                                                    "Connection refused: 127.0.0.1:" + port + "|1"});
}

// No bus at the address, none in the runtime folder: one warning at the
// start, and the run goes on as without notifications.
TEST(NotifyBus, WithoutABusOneWarning) {
    PrivateBus bus(false); // only its folder is used
    loopback::Server server{loopback::Script{loopback::Step::send(Ok(loopback::fixture("alertfeed/nws_extreme.json")))}};
    std::string config = WriteConfig(bus.folder(), "[display]\nnotify = alert\n\n[miami]\nmodule = alertfeed\n"
                                                   "source = nws\nlatitude = 25.76\nlongitude = -80.19\n");
    // Both ways to a bus are closed: the address names a socket that does not exist, and the
    // runtime folder is the test's own. Setting XDG_RUNTIME_DIR also keeps the run away from the
    // bus of the person who runs the tests.
    HostProcess host({"--config", config, "--once"},
                     {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus.folder() + "/none", "XDG_RUNTIME_DIR=" + bus.folder(),
                      "ALERTFEED_HOST=127.0.0.1:" + std::to_string(server.port()), "LC_ALL=C.UTF-8", "LANGUAGE="});
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The warning itself must still be printed, so a missing bus costs the notifications and
    // nothing else.
    EXPECT_NE(run.out.find("Hurricane Warning"), std::string::npos) << run.out;
    std::size_t first = run.err.find("warning: no desktop notifications");
    EXPECT_NE(first, std::string::npos) << run.err;
    // Starting one character after the first match skips that match, so any hit here is a second
    // warning line.
    EXPECT_EQ(run.err.find("warning", first + 1), std::string::npos) << "one warning: " << run.err;
}

} // namespace

namespace {

// A bus without a notification service: the run goes on, and of the two
// calls that fail only the first is named.
TEST(NotifyBus, ABusWithoutTheServiceWarnsOnce) {
    // Here the bus does run, only without the recorder, so connecting succeeds and it is the calls
    // that fail. That is why ready() is checked here and not in the test before.
    PrivateBus bus(false);
    ASSERT_TRUE(bus.ready());
    // Two warnings in one document give the two calls; with one alone, the test could not show
    // that the second failure stays silent.
    loopback::Server server{loopback::Script{loopback::Step::send(Ok(loopback::fixture("alertfeed/nws_two.json")))}};
    std::string config = WriteConfig(bus.folder(), "[display]\nnotify = alert\n\n[boulder]\nmodule = alertfeed\n"
                                                   "source = nws\nlatitude = 40.015\nlongitude = -105.27\n");
    HostProcess host({"--config", config, "--once"},
                     {bus.environment(), "ALERTFEED_HOST=127.0.0.1:" + std::to_string(server.port()), "LC_ALL=C.UTF-8",
                      "LANGUAGE="});
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Winter Storm Warning"), std::string::npos) << run.out;
    // The text differs from the one for a missing bus, which tells the two failures apart: no
    // connection at all, or a call that was not answered by a service.
    std::size_t first = run.err.find("warning: a desktop notification was not sent");
    EXPECT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("warning", first + 1), std::string::npos) << "one warning: " << run.err;
}

} // namespace
