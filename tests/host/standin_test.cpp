// An instance with a stand-in through infohost: a provider that is down at
// the start and comes back, the other provider's values shown in between
// marked as the stand-in's, and the stand-in never shown on its own; the
// file's stand-ins checked once, a loop refused.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"
#include "host_test_util.h"
#include "loopback_server.h"

namespace {

using namespace hosttest;
using loopback::Step;

class StandIn : public Scratch {};

// The two sections use different modules for the same place, so the field names in a round tell
// whose values it carries. The test asks for oslo only; backup comes in through the standin key.
const char kPair[] = "[oslo]\nmodule = metnocast\nlatitude = 59.91\nlongitude = 10.75\nstandin = backup\n\n"
                     "[backup]\nmodule = meteocast\nlatitude = 59.91\nlongitude = 10.75\n";

// Looks at names only: a field that is present with an empty value still counts, and a round
// without fields gives false.
bool HasField(const nlohmann::json &object, const std::string &key) {
    for (const auto &[k, v] : FieldsOf(object))
        if (k == key)
            return true;
    return false;
}

TEST_F(StandIn, ShowsTheOtherWhileItsProviderIsDownAndItsOwnOnceItAnswers) {
    // The order of the scripts is the test: the 503 comes first, so oslo has nothing of its own to
    // show, and the fixture answers the retry.
    loopback::Server metno{std::vector<loopback::Script>{
        {Step::send(loopback::response(503, "Service Unavailable", "down"))},
        {Step::send(loopback::response(200, "OK", loopback::fixture("metnocast/compact.json")))}}};
    loopback::Server openMeteo{
        loopback::Script{Step::send(loopback::response(200, "OK", loopback::fixture("meteocast/forecast.json")))}};
    std::vector<std::string> environment = env();
    environment.push_back("INFOHOST_TEST_RETRY_SECOND_MS=100"); // the retry after 15 s comes after 1.5 s
    // The servers must be up before the environment is built, since their ports are known only
    // then.
    environment.push_back("METNOCAST_HOST=127.0.0.1:" + std::to_string(metno.port()));
    environment.push_back("METEOCAST_HOST=127.0.0.1:" + std::to_string(openMeteo.port()));
    HostProcess host({"--format", "json", "--config", config(kPair).string(), "--instance", "oslo"}, environment);
    ASSERT_TRUE(host.readUntil("via backup")) << host.output();
    ASSERT_TRUE(host.readUntil("\"status\":\"ok\"")) << host.output();
    host.signal(SIGTERM);
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;

    std::vector<nlohmann::json> rounds = JsonLines(run.out);
    bool sawStandIn = false;
    for (const nlohmann::json &round : rounds) {
        EXPECT_EQ(round["instance"], "oslo") << "the stand-in shown on its own: " << round.dump();
        // The type is checked first because error is null in a good round, and get<std::string>()
        // on a null throws.
        if (round["error"].is_string() && round["error"].get<std::string>().find("via backup") != std::string::npos) {
            sawStandIn = true;
            EXPECT_EQ(round["status"], "stale") << round.dump();
            EXPECT_EQ(round["error"], "via backup: HTTP/1.1 503 Service Unavailable") << round.dump();
            EXPECT_TRUE(HasField(round, "UV Index")) << "meteocast's values: " << round.dump();
            EXPECT_TRUE(HasField(round, "Feels Like")) << round.dump();
        }
    }
    EXPECT_TRUE(sawStandIn) << run.out;
    // An assertion and not an expectation, because back() on an empty vector is undefined.
    ASSERT_FALSE(rounds.empty());
    EXPECT_EQ(rounds.back()["status"], "ok") << rounds.back().dump();
    EXPECT_TRUE(rounds.back()["error"].is_null()) << rounds.back().dump();
    EXPECT_FALSE(HasField(rounds.back(), "UV Index")) << "its own provider's values: " << rounds.back().dump();
    EXPECT_TRUE(HasField(rounds.back(), "Cloud Cover")) << rounds.back().dump();
}

// --once: the exit status is of what is shown, so a hidden stand-in that
// fails changes nothing while its instance is ok.
TEST_F(StandIn, AHiddenStandInsFailureIsNoShownError) {
    loopback::Server bank{loopback::Script{
        Step::send(loopback::response(200, "OK", loopback::fixture("ecbrates/eurofxref-daily.xml")))}};
    std::vector<std::string> environment = env();
    environment.push_back("ECBRATES_HOST=127.0.0.1:" + std::to_string(bank.port()));
    environment.push_back("METARFEED_HOST=127.0.0.1:" + std::to_string(loopback::unusedPort()));
    fs::path file = config("[rates]\nmodule = ecbrates\nlist = USD\nstandin = down\n\n"
                           "[down]\nmodule = metarfeed\nICAO = EDDB\n");
    HostRun run = RunInfohost({"--once", "--config", file.string(), "--instance", "rates"}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("USD 0.9604 EUR"), std::string::npos) << run.out;
    // Neither the section's name nor an error that mentions it may reach the output, so the bare
    // word is searched for.
    EXPECT_EQ(run.out.find("down"), std::string::npos) << run.out;
    HostRun all = RunInfohost({"--once", "--config", file.string()}, environment);
    EXPECT_EQ(all.exitCode, 1) << "without --instance the stand-in is shown, and fails: " << all.out;
}

struct FileCase {
    // Also the suffix of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char *name;
    const char *file;
    const char *message; // follows "config.ini:"
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const FileCase &c, std::ostream *out) { *out << c.name; }

class StandInFiles : public StandIn, public testing::WithParamInterface<FileCase> {};

TEST_P(StandInFiles, AreRefusedWithTheirLine) {
    const FileCase &c = GetParam();
    fs::path file = config(c.file);
    HostRun run = RunInfohost({"--once", "--config", file.string()}, env());
    // Status 2 sets a refused file apart from status 1, which the test above expects when a shown
    // instance fails.
    EXPECT_EQ(run.exitCode, 2) << run.err;
    // The message begins with the line number, so the joined text reads like "config.ini:4: [a]
    // standin = ..." with the full path in front.
    EXPECT_NE(run.err.find(file.string() + ":" + c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, StandInFiles,
    testing::Values(
        FileCase{"Loop", "[a]\nmodule = obsfeed\nICAO = UUEE\nstandin = b\n[b]\nmodule = obsfeed\nICAO = UUDD\nstandin = a\n",
                 "4: [a] standin = b: the stand-ins make a loop (a -> b -> a)"},
        FileCase{"LongerLoop",
                 "[a]\nmodule = obsfeed\nICAO = UUEE\nstandin = b\n[b]\nmodule = obsfeed\nICAO = UUDD\nstandin = c\n"
                 "[c]\nmodule = obsfeed\nICAO = UUWW\nstandin = b\n",
                 "4: [a] standin = b: the stand-ins make a loop (a -> b -> c -> b)"},
        FileCase{"Itself", "[a]\nmodule = obsfeed\nICAO = UUEE\nstandin = a\n",
                 "4: [a] standin = a: an instance cannot stand in for itself"},
        FileCase{"NoSuchInstance", "[a]\nmodule = obsfeed\nICAO = UUEE\nstandin = nowhere\n",
                 "4: [a] standin = nowhere: the file has no instance [nowhere]"},
        FileCase{"NotAName", "[a]\nmodule = obsfeed\nICAO = UUEE\nstandin = b c\n",
                 "4: [a] standin = 'b c' is not an instance name"},
        FileCase{"AfterNotSeconds", "[a]\nmodule = obsfeed\nICAO = UUEE\nstandin-after = 10m\n",
                 "4: [a] standin-after = '10m' is not a number of seconds from 0 to 86400"}),
    [](const testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

// The stand-in keys are the host's: the module never gets them, and
// "settings" prints them back.
TEST_F(StandIn, KeysAreTheHostsAndPrintedBack) {
    fs::path file = config("[a]\nmodule = obsfeed\nICAO = UUEE\nstandin = b\nstandin-after = 120\n"
                           "[b]\nmodule = obsfeed\nICAO = UUDD\n");
    HostRun run = RunInfohost({"settings", "--config", file.string()}, env());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
    // The expected text also fixes the order: the host's own keys follow module, and the module's
    // ICAO comes last although the file gives it before standin.
    EXPECT_NE(run.out.find("[a]\nmodule = obsfeed\nstandin = b\nstandin-after = 120\nICAO = UUEE\n"), std::string::npos)
        << run.out;
}

} // namespace
