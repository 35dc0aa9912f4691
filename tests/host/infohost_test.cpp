// infohost as a user runs it: on the fake module, on broken modules and
// with bad command lines. The fake module's results tell what the host
// handed it.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "plugin.h"

#include "host_process.h"

namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::pair<std::string, std::string>>;

// "key: value" lines up to the first empty line.
Fields ParseFields(const std::string &out) {
    Fields fields;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line) && !line.empty()) {
        std::string::size_type colon = line.find(": ");
        fields.emplace_back(line.substr(0, colon), colon == std::string::npos ? "" : line.substr(colon + 2));
    }
    return fields;
}

std::map<std::string, std::string> AsMap(const Fields &fields) { return {fields.begin(), fields.end()}; }

int LineCount(const std::string &text) {
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

std::string ReadFile(const fs::path &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scratch directory per test: the host's TMPDIR, the trace and the ready
// file live in it.
class Infohost : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "infohost-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> env() const {
        return {"TMPDIR=" + dir.string(), "FAKE_FEED_TRACE=" + trace().string(), "LC_ALL=C"};
    }
    fs::path trace() const { return dir / "trace"; }
    // Entries left in TMPDIR besides the test's own files.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir))
            if (entry.path() != trace() && entry.path().filename() != "ready")
                names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path dir;
};

// The instance size that the fake module announces, read in-process.
uint32_t FakeFeedInstanceSize() {
    void *module = dlopen(FAKE_FEED, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return 0;
    auto getInfo = reinterpret_cast<const PluginInfo *(*)(void)>(dlsym(module, "GetInfo"));
    uint32_t size = getInfo != nullptr ? getInfo()->instanceSize : 0;
    dlclose(module);
    return size;
}

TEST_F(Infohost, InfoShowsThePluginInfoAndTheDescriptionText) {
    uint32_t instanceSize = FakeFeedInstanceSize();
    ASSERT_GT(instanceSize, 0u);
    HostRun run = RunInfohost({"--info", FAKE_FEED}, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "short name: fake\n"
                       "title: Fake Feed\n"
                       "home: http://127.0.0.1/fake\n"
                       "description: A module for host tests.\n"
                       "  It reports what the host gave it.\n"
                       "instance size: " +
                           std::to_string(instanceSize) +
                           "\n"
                           "module description: @#Morvane:0.1.1#@ weather plugin\n");
    EXPECT_FALSE(fs::exists(trace())) << "--info calls nothing but GetInfo:\n" << ReadFile(trace());
}

TEST_F(Infohost, RunsTheWholeContractInOrder) {
    HostRun run = RunInfohost({FAKE_FEED, "test.value=hello world"}, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(trace()), "InitModule\nInit\nUpdate\nGetResult\nStore\nDone\nDoneModule\n");
    Fields fields = ParseFields(run.out);
    ASSERT_FALSE(fields.empty()) << run.out;
    EXPECT_EQ(fields.front(), (std::pair<std::string, std::string>{"Value", "hello world"}));
    auto byKey = AsMap(fields);
    EXPECT_EQ(byKey["Translated"], "word (untranslated)") << "slot 0 translates nothing";
    EXPECT_EQ(byKey["Cancelled"], "no");
    EXPECT_EQ(byKey["Long"], std::string(1000, 'x')) << "long values are printed whole";
    EXPECT_EQ(run.err, "") << "no message when all went well";
}

TEST_F(Infohost, TemporaryNamesLieInAPrivateDirectoryRemovedAtExit) {
    HostRun run = RunInfohost({FAKE_FEED, "test.value=1"}, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto byKey = AsMap(ParseFields(run.out));
    fs::path name = byKey["Temp Name"];
    ASSERT_TRUE(name.is_absolute()) << byKey["Temp Name"];
    EXPECT_EQ(name.parent_path().parent_path(), dir) << "a directory of its own inside TMPDIR";
    EXPECT_EQ(byKey["Temp Dir Mode"], "700");
    EXPECT_TRUE(leftovers().empty()) << "left behind: " << leftovers().front();
}

TEST_F(Infohost, TimeOfDayIsTheLocalClock) {
    // Five and a half hours east of UTC: a host that gives UTC is caught.
    std::vector<std::string> environment = env();
    environment.push_back("TZ=XYZ-05:30");
    auto localNow = [] {
        std::time_t t = std::time(nullptr) + 5 * 3600 + 30 * 60;
        std::tm utc{};
        gmtime_r(&t, &utc);
        char text[8];
        std::strftime(text, sizeof text, "%H:%M", &utc);
        return std::string(text);
    };
    std::string before = localNow();
    HostRun run = RunInfohost({FAKE_FEED, "test.value=1"}, environment);
    std::string after = localNow();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string shown = AsMap(ParseFields(run.out))["Time"];
    EXPECT_TRUE(shown == before || shown == after) << shown << " is neither " << before << " nor " << after;
}

struct ScaleCase {
    const char *name;
    std::vector<std::string> options;
    std::vector<std::string> expected; // Temperature 1.., then Flags and Conversions
};

void PrintTo(const ScaleCase &c, std::ostream *out) { *out << c.name; }

class InfohostScale : public Infohost, public testing::WithParamInterface<ScaleCase> {};

TEST_P(InfohostScale, DisplayPrefsAndSlotFour) {
    std::vector<std::string> args = GetParam().options;
    args.push_back(FAKE_FEED);
    args.push_back("test.value=1");
    args.push_back("test.temps=-40,0,37,-3,1,-1,100,-18");
    HostRun run = RunInfohost(args, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto byKey = AsMap(ParseFields(run.out));
    const std::vector<std::string> &expected = GetParam().expected;
    for (std::size_t i = 0; i + 2 < expected.size(); ++i)
        EXPECT_EQ(byKey["Temperature " + std::to_string(i + 1)], expected[i]) << "temperature " << i + 1;
    EXPECT_EQ(byKey["Flags"], expected[expected.size() - 2]);
    EXPECT_EQ(byKey["Conversions"], expected.back());
}

const ScaleCase kScales[] = {
    {"CelsiusByDefault", {}, {"-40C", "0C", "37C", "-3C", "1C", "-1C", "100C", "-18C", "2", "0"}},
    {"Fahrenheit",
     {"--fahrenheit"},
     {"-40F", "32F", "99F", "27F", "34F", "30F", "212F", "0F", "0", "8"}},
    {"SuffixOfThree", {"-c", "--suffix", "dgC"}, {"-40dgC", "0dgC", "37dgC", "-3dgC", "1dgC", "-1dgC", "100dgC",
                                                  "-18dgC", "2", "0"}},
    {"EmptySuffix", {"-f", "--suffix="}, {"-40", "32", "99", "27", "34", "30", "212", "0", "0", "8"}},
};

INSTANTIATE_TEST_SUITE_P(Scales, InfohostScale, testing::ValuesIn(kScales),
                         [](const testing::TestParamInfo<ScaleCase> &info) { return info.param.name; });

TEST_F(Infohost, StorePrintsTheSettingsTheModuleWrote) {
    HostRun run = RunInfohost({"--store", FAKE_FEED, "test.value=kept", "other=dropped"}, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string::size_type gap = run.out.find("\n\n");
    ASSERT_NE(gap, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(gap + 2), "test.value=kept\n");
}

TEST_F(Infohost, ModuleWithoutInitModuleRunsWithoutIt) {
    HostRun run = RunInfohost({FAKE_FEED_NOINIT, "test.value=plain"}, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(trace()), "Init\nUpdate\nGetResult\nStore\nDone\n");
    EXPECT_EQ(AsMap(ParseFields(run.out))["Value"], "plain");
}

TEST_F(Infohost, SigintCancelsTheUpdate) {
    fs::path ready = dir / "ready";
    HostProcess host({FAKE_FEED, "test.value=1", "test.wait=1", "test.ready=" + ready.string()}, env());
    ASSERT_TRUE(host.started());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(ready)) << "Update never started";
    host.signal(SIGINT);
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_EQ(AsMap(ParseFields(run.out))["Cancelled"], "yes");
    EXPECT_EQ(ReadFile(trace()), "InitModule\nInit\nUpdate\nGetResult\nStore\nDone\nDoneModule\n");
    EXPECT_TRUE(leftovers().empty());
}

struct FailureCase {
    const char *name;
    std::vector<std::string> args;
    int exitCode;
    const char *message; // part of the one line on stderr
    const char *trace;   // the entry points called
};

void PrintTo(const FailureCase &c, std::ostream *out) { *out << c.name; }

class InfohostFailure : public Infohost, public testing::WithParamInterface<FailureCase> {};

TEST_P(InfohostFailure, OneLineNonzeroExit) {
    const FailureCase &c = GetParam();
    HostRun run = RunInfohost(c.args, env());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("infohost: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(fs::exists(trace()) ? ReadFile(trace()) : "", c.trace);
    EXPECT_TRUE(leftovers().empty());
}

const FailureCase kFailures[] = {
    {"NoModule", {}, 1, "no module given", ""},
    {"UnknownOption", {"--bogus", FAKE_FEED}, 1, "unknown option --bogus", ""},
    {"NotKeyValue", {FAKE_FEED, "test.value"}, 1, "'test.value' is not key=value", ""},
    {"EmptyKey", {FAKE_FEED, "=1"}, 1, "is not key=value", ""},
    {"SuffixTooLong", {"--suffix=degC", FAKE_FEED}, 1, "longer than 3", ""},
    {"SuffixMissing", {FAKE_FEED, "--suffix"}, 1, "--suffix needs a value", ""},
    {"MissingFile", {"/nonexistent/module.so"}, 2, "cannot load module /nonexistent/module.so", ""},
    {"NotAModule", {HOST_TEST_SOURCE}, 2, "cannot load module", ""},
    {"MissingEntryPoint", {BROKEN_NO_UPDATE}, 2, "has no entry point Update (ordinal 17)", ""},
    {"MissingSettings", {FAKE_FEED}, 3, "Init failed (2)", "InitModule\nInit\nDoneModule\n"},
    {"NoResource", {FAKE_FEED, "test.value=1", "test.init=1"}, 3, "Init failed (1)", "InitModule\nInit\nDoneModule\n"},
    {"ResultNotHandedOver",
     {FAKE_FEED, "test.value=1", "test.result=1"},
     5,
     "GetResult did not hand over",
     "InitModule\nInit\nUpdate\nGetResult\nStore\nDone\nDoneModule\n"},
};

INSTANTIATE_TEST_SUITE_P(Failures, InfohostFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase> &info) { return info.param.name; });

TEST_F(Infohost, HelpIsTheManual) {
    HostRun run = RunInfohost({"--help"}, env());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("NAME\n", 0), 0u) << run.out.substr(0, 80);
    EXPECT_NE(run.out.find("EXIT STATUS"), std::string::npos);
}

} // namespace
