// infohost as a user runs it: the contract on the fake module, the command
// line, exit codes, signals and the private directory. The fake module's
// results tell what the host handed it.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "plugin.h"

#include "host_process.h"
#include "host_test_util.h"
#include "loopback_server.h"
#include "wait_helpers.h"

namespace {

using namespace hosttest;

class Infohost : public Scratch {};

// The fields of the single instance of a --once --format json run.
Fields OnceFields(const HostRun &run) {
    std::vector<nlohmann::json> objects = JsonLines(run.out);
    // ASSERT_EQ works only in functions that return void, so a wrong count is recorded here and an
    // empty run yields empty fields instead of a call to front on an empty vector.
    EXPECT_EQ(objects.size(), 1u) << run.out;
    return objects.empty() ? Fields{} : FieldsOf(objects.front());
}

TEST_F(Infohost, InfoShowsThePluginInfoAndTheMakerAndVersion) {
    HostRun run = RunInfohost({"info", FAKE_FEED}, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "short name: fake\n"
                       "title: Fake Feed\n"
                       "home: http://127.0.0.1/fake\n"
                       "description: A module for host tests.\n"
                       "  It reports what the host gave it.\n"
                       "maker: Morvane\n"
                       "version: 0.1.1\n"
                       "module description: weather plugin\n"
                       "settings: not known to infohost (see the module's own documentation)\n");
    // The modules write each call they receive into the trace file, so a trace that does not exist
    // shows that none of the traced entry points ran.
    EXPECT_FALSE(fs::exists(trace())) << "info calls nothing but GetInfo:\n" << ReadFile(trace());
}

// The module is found by the name obsfeed but reports the short name metar; the section printed as
// an example must use the name it is found by.
TEST_F(Infohost, InfoOfAKnownModuleSaysWhatItReadsAndReports) {
    HostRun run = RunInfohost({"info", "obsfeed"}, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("short name: metar\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("settings: ICAO: the four-letter station code\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("reports: Updated,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  [obsfeed]\n  module = obsfeed\n  ICAO = UUEE\n"), std::string::npos) << run.out;
}

TEST_F(Infohost, RunsTheWholeContractInOrder) {
    // The value holds a space and is one argument. It has to come back whole in the Value field
    // below.
    HostRun run = RunInfohost({"--once", "--format", "json", FAKE_FEED, "test.value=hello world"}, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The trace pins the order and the number of calls: the module-wide pair encloses the
    // instance's pair, and one round makes one Update and one GetResult.
    EXPECT_EQ(ReadFile(trace()), "InitModule\nInit\nUpdate\nGetResult\nDone\nDoneModule\n");
    Fields fields = OnceFields(run);
    ASSERT_FALSE(fields.empty()) << run.out;
    EXPECT_EQ(fields.front(), (std::pair<std::string, std::string>{"Value", "hello world"}));
    EXPECT_EQ(Value(fields, "Translated"), "word (untranslated)") << "slot 0 translates nothing";
    EXPECT_EQ(Value(fields, "Cancelled"), "no");
    EXPECT_EQ(Value(fields, "Long"), std::string(1000, 'x')) << "long values are shown whole";
    EXPECT_EQ(run.err, "") << "no message when all went well";
}

TEST_F(Infohost, TemporaryNamesLieInAPrivateDirectoryRemovedAtExit) {
    HostRun run = RunInfohost({"--once", "--format=json", FAKE_FEED, "test.value=1"}, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Fields fields = OnceFields(run);
    fs::path name = Value(fields, "Temp Name");
    ASSERT_TRUE(name.is_absolute()) << name;
    // The path has the form dir/infohost-.../name, so two steps up must lead back to the scratch
    // directory.
    EXPECT_EQ(name.parent_path().parent_path(), dir) << "a directory of its own in XDG_RUNTIME_DIR";
    EXPECT_EQ(name.parent_path().filename().string().rfind("infohost-", 0), 0u) << name;
    EXPECT_EQ(Value(fields, "Temp Dir Mode"), "700");
    EXPECT_TRUE(leftovers().empty()) << "left behind: " << leftovers().front();
}

// A runtime folder so deep that no temporary name fits the module's 320
// bytes: the instance names the cause instead of waiting for ever.
TEST_F(Infohost, ATemporaryFolderTooLongForANameSaysSo) {
    // Each pass adds a slash and 60 letters, 61 bytes, until the path has at least 330. Single
    // names of 60 bytes stay far below the usual limit of 255 for one path component.
    fs::path deep = dir;
    while (deep.string().size() < 330)
        deep /= std::string(60, 'd');
    fs::create_directories(deep);
    std::vector<std::string> environment = env();
    // The entry is rewritten in place. Appended, it would stand beside the first XDG_RUNTIME_DIR,
    // since the child's environment drops duplicates only among inherited entries.
    for (std::string &entry : environment) {
        if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0)
            entry = "XDG_RUNTIME_DIR=" + deep.string();
    }
    HostRun run = RunInfohost({"--once", "--format", "json", "ratefeed", "cbr.list=USD"}, environment);
    std::vector<nlohmann::json> objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 1u) << run.out << run.err;
    EXPECT_EQ(objects[0]["status"], "error");
    std::string error = objects[0]["error"];
    const std::string form = "the temporary folder's path is too long: ";
    ASSERT_EQ(error.rfind(form, 0), 0u) << error;
    // The private folder in it: "/infohost-PID-XXXXXX".
    std::size_t bytes = std::stoul(error.substr(form.size()));
    // "/infohost-" and "-XXXXXX" make 17 bytes, and the PID adds at least one digit, so the
    // surplus is 18 or more. The upper bound leaves room for a PID of 12 digits.
    EXPECT_GT(bytes, deep.string().size() + 16) << error;
    EXPECT_LT(bytes, deep.string().size() + 30) << error;
    // stoul stops at the first character that is no digit, so the unit after the number is checked
    // on its own.
    EXPECT_EQ(error.substr(error.size() - 6), " bytes");
}

// The names left in a folder, its subfolders' contents as "sub/name";
// "(gone)" when the folder is gone.
std::vector<std::string> Contents(const fs::path &folder) {
    // symlink_status does not follow links, so a link whose target is missing still counts as
    // present.
    if (!fs::exists(fs::symlink_status(folder)))
        return {"(gone)"};
    std::vector<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    // Directory iteration has no fixed order; sorting lets callers compare with a written list,
    // which must be sorted too.
    std::sort(names.begin(), names.end());
    return names;
}

// The folder a killed infohost left, with its marker and lock.
fs::path FolderOfAKilledInfohost(const std::vector<std::string> &env, const fs::path &ready) {
    // test.wait holds the module in its Update and test.ready names a file that appears once it is
    // there, so the kill strikes an infohost whose private folder is in use.
    HostProcess host({FAKE_FEED, "test.value=1", "test.wait=1", "test.ready=" + ready.string()}, env);
    if (!testwait::Eventually([&] { return fs::exists(ready); }))
        return {};
    // SIGKILL cannot be caught, so no cleanup runs and the folder stays behind.
    host.signal(SIGKILL);
    // finish also reaps the child. Until then the dead process would keep its PID as a zombie and
    // could still pass for a running owner.
    host.finish();
    fs::path folder;
    for (const auto &entry : fs::directory_iterator(ready.parent_path()))
        if (entry.path().filename().string().rfind("infohost-", 0) == 0 && entry.is_directory() &&
            entry.path().filename() != "infohost-test")
            folder = entry.path();
    return folder;
}

// A start removes only what it can prove infohost made: a folder with
// infohost's marker for this user whose lock it can take (whatever the PID
// in its name says: the owner may live in another PID namespace), or
// without a lock when the process its name gives is gone; and of it only
// the names infohost makes, never a subfolder's contents. A user's
// look-alike folders survive with everything in them.
TEST_F(Infohost, OnlyWhatInfohostProvablyMadeIsRemovedAtTheNextStart) {
    fs::path killed = FolderOfAKilledInfohost(env(), dir / "ready");
    ASSERT_FALSE(killed.empty());
    ASSERT_EQ(Contents(killed), (std::vector<std::string>{"infohost-folder", "lock"})) << "the marker and the lock";
    // The genuine marker is read back from the killed program's folder, so the look-alikes below
    // carry exactly what infohost writes for this user.
    const std::string marker = ReadFile(killed / "infohost-folder");
    WriteFile(killed / "download-7.tmp", "partial");

    // A child that has exited and been waited for supplies a PID whose process is gone; the test
    // process itself supplies one that is alive.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    std::string dead = std::to_string(child), alive = std::to_string(getpid());
    // Link stands for a symbolic link to the genuine marker in another folder: the content
    // matches, but the folder does not hold the marker itself.
    enum Marker { None, Ours, OtherUser, Link };
    // Free is a lock file that nobody has locked, Held one that this test keeps locked during the
    // run.
    enum Lock { NoLock, Free, Held };
    struct Folder {
        std::string name;
        Marker marker;
        Lock lock;
        bool old; // older than a start takes to make one
        // files are put in before the start. left is what must remain after it, in the sorted form
        // that Contents returns, or "(gone)".
        std::vector<std::string> files;
        std::vector<std::string> left;
    };
    // The first two rows set lock against PID: a held lock saves a folder whose PID is dead, and a
    // free one dooms a folder whose PID is alive. The NoLck rows have no lock, so there the PID
    // decides. Mixed1 is proven to be infohost's, yet only the marker, the lock and download-1.tmp
    // go; notes.txt and the subfolder stay, and with them the folder. The last three rows concern
    // folders still under their staging name, where marker and age decide.
    const std::vector<Folder> folders = {
        {"infohost-" + dead + "-Lck001", Ours, Held, false, {"download-1.tmp"},
         {"download-1.tmp", "infohost-folder", "lock"}},
        {"infohost-" + alive + "-Lck002", Ours, Free, false, {"download-1.tmp"}, {"(gone)"}},
        {"infohost-" + dead + "-NoLck1", Ours, NoLock, false, {"download-1.tmp"}, {"(gone)"}},
        {"infohost-" + alive + "-NoLck2", Ours, NoLock, false, {"download-1.tmp"},
         {"download-1.tmp", "infohost-folder"}},
        {"infohost-2024-backup", None, Free, false, {"notes.txt", "download-1.tmp"},
         {"download-1.tmp", "lock", "notes.txt"}},
        {"infohost-" + dead + "-Other1", OtherUser, Free, false, {"download-1.tmp"},
         {"download-1.tmp", "infohost-folder", "lock"}},
        {"infohost-" + dead + "-linked", Link, Free, false, {"download-1.tmp"},
         {"download-1.tmp", "infohost-folder", "lock"}},
        {"infohost-" + dead + "-Mixed1", Ours, Free, false, {"notes.txt", "sub/download-2.tmp", "download-1.tmp"},
         {"notes.txt", "sub", "sub/download-2.tmp"}},
        {".infohost-new-backup", None, NoLock, true, {"notes.txt"}, {"notes.txt"}},
        {".infohost-new-Stg001", Ours, NoLock, true, {}, {"(gone)"}},
        {".infohost-new-Stg002", Ours, NoLock, false, {}, {"infohost-folder"}}, // being made right now
    };
    std::vector<int> held;
    for (const Folder &folder : folders) {
        fs::path path = dir / folder.name;
        fs::create_directory(path);
        // create_directory is subject to the umask; this sets the mode to exactly 0700.
        fs::permissions(path, fs::perms::owner_all);
        for (const std::string &file : folder.files) {
            // A name such as sub/download-2.tmp needs its subfolder first; for a plain name the
            // folder already exists and the call does nothing.
            fs::create_directories((path / file).parent_path());
            WriteFile(path / file, "the user's");
        }
        if (folder.marker == Ours)
            WriteFile(path / "infohost-folder", marker);
        else if (folder.marker == OtherUser)
            WriteFile(path / "infohost-folder", "infohost private folder\nuser 4242\n");
        else if (folder.marker == Link)
            fs::create_symlink(killed / "infohost-folder", path / "infohost-folder");
        if (folder.lock != NoLock)
            WriteFile(path / "lock", "");
        if (folder.lock == Held) {
            // The lock belongs to this open file and lasts until the descriptor is closed.
            // O_CLOEXEC keeps infohost from inheriting the descriptor, and with it a share in the
            // lock.
            int fd = open((path / "lock").c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
            held.push_back(fd);
        }
        // Set after all files are in place, because creating an entry in a folder renews the
        // folder's modification time.
        if (folder.old)
            fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    HostRun run = RunInfohost({"--once", FAKE_FEED, "test.value=1"}, env());
    // The locks are released only after the run, so infohost meets them held for its whole
    // duration.
    for (int fd : held)
        close(fd);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The killed program's folder disappears together with download-7.tmp, which was added after
    // its death.
    EXPECT_EQ(Contents(killed), std::vector<std::string>{"(gone)"});
    for (const Folder &folder : folders)
        EXPECT_EQ(Contents(dir / folder.name), folder.left) << folder.name;
}

TEST_F(Infohost, TimeOfDayIsTheLocalClock) {
    // Five and a half hours east of UTC: a host that gives UTC is caught.
    std::vector<std::string> environment = env();
    // The old entry is taken out first so that the environment holds a single TZ. In a POSIX TZ
    // string the sign is reversed: XYZ-05:30 lies east of UTC.
    std::erase(environment, "TZ=UTC");
    environment.push_back("TZ=XYZ-05:30");
    // Works out the expected time without the time zone code under test: 5 * 3600 + 30 * 60 =
    // 19800 seconds are added and the sum is formatted as UTC. At 20:00 UTC this yields 01:30.
    auto localNow = [] {
        std::time_t t = std::time(nullptr) + 5 * 3600 + 30 * 60;
        std::tm utc{};
        gmtime_r(&t, &utc);
        char text[8];
        std::strftime(text, sizeof text, "%H:%M", &utc);
        return std::string(text);
    };
    // The minute may change while infohost runs, so the clock is read on both sides of the run and
    // either reading is accepted.
    std::string before = localNow();
    HostRun run = RunInfohost({"--once", "--format", "json", FAKE_FEED, "test.value=1"}, environment);
    std::string after = localNow();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string shown = Value(OnceFields(run), "Time");
    EXPECT_TRUE(shown == before || shown == after) << shown << " is neither " << before << " nor " << after;
}

struct ScaleCase {
    const char *name;
    std::vector<std::string> options;
    // The last two entries are read from the end of the list, so a case may list any number of
    // temperatures before them but must always close with Flags and Conversions.
    std::vector<std::string> expected; // Temperature 1.., then Flags and Conversions
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of the
// bytes of the struct.
void PrintTo(const ScaleCase &c, std::ostream *out) { *out << c.name; }

class InfohostScale : public Infohost, public testing::WithParamInterface<ScaleCase> {};

TEST_P(InfohostScale, DisplayPrefsAndSlotFour) {
    std::vector<std::string> args = {"--once", "--format", "json"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    args.push_back(FAKE_FEED);
    args.push_back("test.value=1");
    args.push_back("test.temps=-40,0,37,-3,1,-1,100,-18");
    HostRun run = RunInfohost(args, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Fields fields = OnceFields(run);
    const std::vector<std::string> &expected = GetParam().expected;
    // i + 2 < size stops before the two closing entries and cannot wrap around on a short list, as
    // size - 2 would. With ten entries i runs from 0 to 7 and checks Temperature 1 to 8.
    for (std::size_t i = 0; i + 2 < expected.size(); ++i)
        EXPECT_EQ(Value(fields, "Temperature " + std::to_string(i + 1)), expected[i]) << "temperature " << i + 1;
    EXPECT_EQ(Value(fields, "Flags"), expected[expected.size() - 2]);
    EXPECT_EQ(Value(fields, "Conversions"), expected.back());
}

// Fahrenheit values are rounded to the nearest degree: 37 becomes 98.6 and shows as 99, -3 becomes
// 26.6 and shows as 27, where cutting off would show 26. -18 becomes -0.4 and must show as 0
// without a minus sign. Conversions counts 8 in Fahrenheit, one for each temperature, and 0 in
// Celsius.
const ScaleCase kScales[] = {
    {"CelsiusByDefault", {}, {"-40C", "0C", "37C", "-3C", "1C", "-1C", "100C", "-18C", "2", "0"}},
    {"Fahrenheit",
     {"--fahrenheit"},
     {"-40F", "32F", "99F", "27F", "34F", "30F", "212F", "0F", "0", "8"}},
    {"SuffixOfThree", {"-c", "--suffix", "dgC"}, {"-40dgC", "0dgC", "37dgC", "-3dgC", "1dgC", "-1dgC", "100dgC",
                                                  "-18dgC", "2", "0"}},
    {"EmptySuffix", {"-f", "--suffix="}, {"-40", "32", "99", "27", "34", "30", "212", "0", "0", "8"}},
};

// The generated test name comes from the case, so each name in the table must be unique and
// consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(Scales, InfohostScale, testing::ValuesIn(kScales),
                         [](const testing::TestParamInfo<ScaleCase> &info) { return info.param.name; });

TEST_F(Infohost, ModuleWithoutInitModuleRunsWithoutIt) {
    HostRun run = RunInfohost({"--once", "--format", "json", FAKE_FEED_NOINIT, "test.value=plain"}, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Compared with the full contract, DoneModule is absent from the trace as well as InitModule.
    EXPECT_EQ(ReadFile(trace()), "Init\nUpdate\nGetResult\nDone\n");
    EXPECT_EQ(Value(OnceFields(run), "Value"), "plain");
}

// Every signal that ends infohost cancels the running Update, which then
// shows as "cancelled", runs Done and DoneModule, removes the directory and
// exits 0.
class InfohostSignal : public Infohost, public testing::WithParamInterface<int> {};

// The signal is sent only once the ready file shows that Update is running; sent earlier, it could
// end the program before there was anything to cancel.
TEST_P(InfohostSignal, CancelsTheUpdateAndEndsCleanly) {
    fs::path ready = dir / "ready";
    HostProcess host({"--format", "json", FAKE_FEED, "test.value=1", "test.wait=1", "test.ready=" + ready.string()},
                     env());
    ASSERT_TRUE(host.started());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above also ends when its 20 seconds are up, so the file is looked for once more to
    // tell the two endings apart.
    ASSERT_TRUE(fs::exists(ready)) << "Update never started";
    host.signal(GetParam());
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<nlohmann::json> objects = JsonLines(run.out);
    ASSERT_FALSE(objects.empty()) << run.out;
    EXPECT_EQ(objects.back()["error"], "cancelled") << "after the waiting text, if any";
    // The full sequence shows that a cancelled Update is still followed by GetResult and that both
    // levels of cleanup run.
    EXPECT_EQ(ReadFile(trace()), "InitModule\nInit\nUpdate\nGetResult\nDone\nDoneModule\n");
    EXPECT_TRUE(leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, InfohostSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE),
                         [](const testing::TestParamInfo<int> &info) {
                             // sigabbrev_np returns the name without its prefix, INT for SIGINT,
                             // which is fit to be part of a test name.
                             return std::string(sigabbrev_np(info.param));
                         });

TEST_F(Infohost, ABarThatGoesAwayEndsTheRunCleanly) {
    HostProcess host({FAKE_FEED, "test.value=1"}, env());
    ASSERT_TRUE(host.started());
    // infohost may be anywhere between its start and its first line of output when the pipe
    // closes, so the checks below must hold for every such moment.
    host.closeOutput(); // as "infohost | true"
    HostRun run = host.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string calls = ReadFile(trace()); // the first Update may not have begun
    // How many rounds ran is open, so only the beginning and the end of the trace are compared.
    EXPECT_EQ(calls.rfind("InitModule\nInit\n", 0), 0u) << calls;
    EXPECT_TRUE(calls.ends_with("\nDone\nDoneModule\n")) << calls;
    EXPECT_TRUE(leftovers().empty());
}

// Unlike a reader that goes away, which ends the run with 0, output that cannot be stored has to
// end it with the failure code 5.
TEST_F(Infohost, AWriteErrorOnTheOutputIsAFailure) {
    // /dev/full refuses every write with ENOSPC.
    std::string command = "XDG_RUNTIME_DIR=" + dir.string() + " " INFOHOST_PATH " --once " FAKE_FEED
                          " test.value=1 >/dev/full 2>/dev/null";
    // The run needs a shell for its redirections. The command sets only XDG_RUNTIME_DIR;
    // everything else comes from the environment of the test process.
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Infohost, AFileSizeLimitIsNamedInTheErrorAndEndsNothing) {
    // Under a file-size limit (ulimit -f) a temporary file that grows past it
    // must fail its write with EFBIG, not raise SIGXFSZ, which ends the
    // program and leaves its private directory behind.
    loopback::Server server{
        loopback::Script{loopback::Step::send(loopback::response(200, "OK", std::string(300000, 'x')))}};
    fs::path out = dir / "out";
    // Shells count this limit in blocks of 512 or 1024 bytes, so 64 means 32 or 64 KiB. The reply
    // of 300000 bytes is beyond either, while the short JSON output fits.
    std::string command = "ulimit -f 64;";
    // The variables stand unquoted before the command, so their values must not hold spaces or
    // other characters that the shell treats specially.
    for (const std::string &variable : env())
        command += " " + variable;
    command += " RATEFEED_HOST=127.0.0.1:" + std::to_string(server.port()) +
               " " INFOHOST_PATH " --once --format json ratefeed cbr.list=USD >" + out.string() + " 2>/dev/null";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // A shell that waits for infohost reports a death by signal as 128 plus the signal's number,
    // so comparing with 1 rules that ending out as well.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(out).find("\"error\":\"cannot write the temporary file: File too large\""),
              std::string::npos)
        << ReadFile(out);
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

// Sixty instances need some 180 descriptors at once: a soft limit of 40
// is raised to the hard one at start, and every instance has data. When
// the hard limit itself is short, those that find no descriptor say so
// (and are retried, as every failure is).
TEST_F(Infohost, TheDescriptorLimitIsRaisedAndAShortfallNamed) {
    // The answer comes late, so the downloads are under way together.
    loopback::Server server{loopback::Script{
        loopback::Step::pause(300),
        loopback::Step::send(loopback::response(200, "OK", loopback::fixture("obsfeed/KDEN.TXT")))}};
    // Every instance downloads for itself: a shared reply would need one socket for all.
    std::string config = "[network]\nshare = 0\n\n";
    // Sixty sections s0 to s59, all for the same station, so that one scripted answer suits every
    // download.
    for (int i = 0; i < 60; ++i)
        config += "[s" + std::to_string(i) + "]\nmodule = obsfeed\nICAO = KDEN\n\n";
    fs::path file = dir / "many.ini";
    std::ofstream(file) << config;
    const std::string ok = "\"status\":\"ok\"", shortfall = "\"error\":\"Too many open files\"";
    // "ulimit -S -n 40" lowers only the soft limit and leaves infohost room to raise it. "ulimit
    // -n 64" lowers the hard limit too, which an ordinary process cannot raise again.
    for (bool hardShort : {false, true}) {
        SCOPED_TRACE(hardShort ? "hard limit 64" : "soft limit 40");
#if defined(__SANITIZE_ADDRESS__)
        // At the limit UBSan's vptr check finds no descriptor for its own
        // look at memory and reports a fault that is not there.
        if (hardShort)
            continue;
#endif
        fs::path out = dir / "out";
        std::string command = hardShort ? "ulimit -n 64;" : "ulimit -S -n 40;";
        for (const std::string &variable : env())
            command += " " + variable;
        command += " OBSFEED_HOST=127.0.0.1:" + std::to_string(server.port()) + " " INFOHOST_PATH
                   " --once --format json --config " + file.string() + " >" + out.string() + " 2>" +
                   (dir / "err").string();
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        std::istringstream lines(ReadFile(out));
        int shown = 0, short_ = 0;
        // Each instance must print one line, and each line must either have data or name the
        // shortfall; any other error fails the test.
        for (std::string line; std::getline(lines, line); ++shown) {
            bool named = line.find(shortfall) != std::string::npos;
            short_ += named ? 1 : 0;
            EXPECT_TRUE(named || line.find(ok) != std::string::npos) << line;
        }
        EXPECT_EQ(shown, 60) << ReadFile(out) << ReadFile(dir / "err");
        // How many downloads miss out depends on timing, so with the short hard limit only some
        // shortfall is demanded. With the raised soft limit there may be none.
        if (hardShort)
            EXPECT_GT(short_, 0) << "60 downloads at once within 64 descriptors";
        else
            EXPECT_EQ(short_, 0);
        EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    }
}

struct OnceCase {
    const char *name;
    std::vector<std::string> options;
    // Handed to the fake module as test.script, it chooses the outcome of the round.
    const char *script;
    int exitCode;
};

void PrintTo(const OnceCase &c, std::ostream *out) { *out << c.name; }

class InfohostOnce : public Infohost, public testing::WithParamInterface<OnceCase> {};

// The exit code says whether every instance has data.
TEST_P(InfohostOnce, ExitCode) {
    std::vector<std::string> args = {"--once"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    // The options come before the module and its settings, and script is turned into a std::string
    // first so that the two literals can be joined.
    args.insert(args.end(), {FAKE_FEED, "test.value=1", std::string("test.script=") + GetParam().script});
    HostRun run = RunInfohost(args, env());
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.out << run.err;
}

// Every kind of missing data leads to exit code 1, whether the round failed, its reply was empty
// or nothing was fetched. In the i3blocks format the code is 33 instead, which i3blocks takes as
// its sign for an urgent block.
const OnceCase kOnceCases[] = {
    {"Data", {}, "ok", 0},
    {"Error", {}, "error", 1},
    {"NoDataInTheReply", {}, "empty", 1},
    {"NothingFetched", {}, "nothing", 1},
    {"I3blocksData", {"--format=i3blocks"}, "ok", 0},
    {"I3blocksErrorIsUrgent", {"--format=i3blocks"}, "error", 33},
};

INSTANTIATE_TEST_SUITE_P(Once, InfohostOnce, testing::ValuesIn(kOnceCases),
                         [](const testing::TestParamInfo<OnceCase> &info) { return info.param.name; });

struct FailureCase {
    const char *name;
    std::vector<std::string> args;
    // Added after the entries of the scratch environment, so it must not repeat a name that env()
    // already sets.
    std::vector<std::string> env;
    int exitCode;
    const char *message; // part of the one line on stderr
    // Empty when no traced entry point may run. A trace file that does not exist is read as the
    // same empty text.
    const char *trace;   // the entry points called
};

void PrintTo(const FailureCase &c, std::ostream *out) { *out << c.name; }

class InfohostFailure : public Infohost, public testing::WithParamInterface<FailureCase> {};

// A failure must be told in exactly one line that starts with the program's name, and it must
// leave no private folder behind, even when the module had already been loaded.
TEST_P(InfohostFailure, OneLineNonzeroExit) {
    const FailureCase &c = GetParam();
    std::vector<std::string> environment = env();
    environment.insert(environment.end(), c.env.begin(), c.env.end());
    HostRun run = RunInfohost(c.args, environment);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("infohost: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(fs::exists(trace()) ? ReadFile(trace()) : "", c.trace);
    EXPECT_TRUE(leftovers().empty());
}

// Exit code 2 marks a faulty command line, configuration or host override; 3 marks a module that
// cannot be found or loaded or that does not accept its settings. Where Init fails, the trace goes
// straight on to DoneModule: Done belongs only to an instance whose Init succeeded. Among the
// overrides, port 99999 lies above 65535, the highest port there is, and port 0 is refused as
// well.
const FailureCase kFailures[] = {
    {"NoConfiguration", {"--once"}, {}, 2, "no configuration: ", ""},
    {"UnknownOption", {"--bogus", FAKE_FEED}, {}, 2, "unknown option --bogus", ""},
    {"UnknownFormat", {"--format=xml", FAKE_FEED}, {}, 2, "unknown format 'xml'", ""},
    {"NotKeyValue", {FAKE_FEED, "test.value"}, {}, 2, "'test.value' is not KEY=VALUE", ""},
    {"EmptyKey", {FAKE_FEED, "=1"}, {}, 2, "is not KEY=VALUE", ""},
    {"SuffixTooLong", {"--suffix=degC", FAKE_FEED}, {}, 2, "longer than 3", ""},
    {"SuffixMissing", {FAKE_FEED, "--suffix"}, {}, 2, "--suffix needs a value", ""},
    {"InfoWithoutModule", {"info"}, {}, 2, "info needs a module", ""},
    {"MissingFile", {"--once", "/nonexistent/module.so"}, {}, 3, "no module /nonexistent/module.so", ""},
    {"UnknownName", {"--once", "nosuchmodule", "x=1"}, {}, 3, "no module nosuchmodule in ", ""},
    {"NotAModule", {"--once", HOST_TEST_SOURCE}, {}, 3, "cannot load module", ""},
    {"MissingEntryPoint", {"--once", BROKEN_NO_UPDATE}, {}, 3, "has no entry point Update (ordinal 17)", ""},
    {"MissingSettings", {"--once", FAKE_FEED}, {}, 3, "[fake_feed] " FAKE_FEED " refused its settings as missing or invalid (Init returned 2); it was given no settings",
     "InitModule\nInit\nDoneModule\n"},
    {"NoResource", {"--once", FAKE_FEED, "test.value=1", "test.init=1"}, {}, 3, "a resource was not available",
     "InitModule\nInit\nDoneModule\n"},
    {"ObsfeedNamesItsKey", {"--once", "obsfeed", "ICAO=toolong"}, {}, 3,
     "command line: [obsfeed] ICAO = 'toolong': obsfeed refused it (four letters, a station code)", ""},
    {"UnknownModuleSaysWhatItWasGiven", {"--once", FAKE_FEED, "other=1"}, {}, 3,
     "refused its settings as missing or invalid (Init returned 2); it was given the keys other",
     "InitModule\nInit\nDoneModule\n"},
    {"CelsiusAndFahrenheit", {"-c", "-f", FAKE_FEED, "test.value=1"}, {}, 2,
     "-c (--celsius) and -f (--fahrenheit) contradict each other", ""},
    {"StoreWithoutOnce", {"--store", FAKE_FEED, "test.value=1"}, {}, 2, "--store prints the settings after a --once round", ""},
    {"ExampleOfAnUnknownBar", {"example", "dzen"}, {}, 2, "no example for 'dzen' (known: waybar, i3bar, i3blocks, polybar, conky)", ""},
    {"ExampleWithoutABar", {"example"}, {}, 2, "example needs a bar", ""},
    {"OverrideIsAUrl", {"--once", "obsfeed", "ICAO=KDEN"}, {"OBSFEED_HOST=http://127.0.0.1/"}, 2,
     "OBSFEED_HOST='http://127.0.0.1/' is not HOST or HOST:PORT", ""},
    {"OverridePortOutOfRange", {"--once", "sixcast", "rp5.id=1"}, {"SIXCAST_HOST=127.0.0.1:99999"}, 2,
     "SIXCAST_HOST='127.0.0.1:99999' is not HOST", ""},
    {"OverrideEmpty", {"--once", "sixcast", "rp5.id=1"}, {"SIXCAST_HOST="}, 2, "SIXCAST_HOST='' is not HOST", ""},
    {"OverridePortZero", {"--once", "obsfeed", "ICAO=KDEN"}, {"OBSFEED_HOST=[::1]:0"}, 2,
     "OBSFEED_HOST='[::1]:0' is not HOST", ""},
};

INSTANTIATE_TEST_SUITE_P(Failures, InfohostFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase> &info) { return info.param.name; });

TEST_F(Infohost, AModuleByNameIsFoundInThePluginDirectory) {
    std::vector<std::string> environment = env();
    // The folder of the fake module becomes the plugin directory, so the bare name fake_feed has
    // to be enough to find it.
    environment.push_back("INFOHOST_PLUGIN_DIR=" + fs::path(FAKE_FEED).parent_path().string());
    HostRun run = RunInfohost({"--once", "--format", "json", "fake_feed", "test.value=by name"}, environment);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Value(OnceFields(run), "Value"), "by name");
}

TEST_F(Infohost, ATimeLocaleThatIsNotInstalledIsAWarning) {
    std::vector<std::string> environment = env();
    // A non-empty LC_ALL would override LC_TIME, so LC_ALL=C is taken out and the variable is
    // passed without a value. That entry also displaces an LC_ALL inherited from the test's own
    // environment.
    std::erase(environment, "LC_ALL=C");
    environment.insert(environment.end(), {"LC_ALL=", "LANG=C", "LC_TIME=xx_NOWHERE.UTF-8"});
    HostRun run = RunInfohost({"--once", FAKE_FEED, "test.value=1"}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The whole of standard error is compared, so the warning must appear once and nothing may
    // follow it.
    EXPECT_EQ(run.err, "infohost: warning: the locale of LC_TIME is not installed (see locale -a); dates show as "
                       "month/day/year\n");
}

TEST_F(Infohost, HelpAndVersion) {
    HostRun brief = RunInfohost({"--help"}, env());
    EXPECT_EQ(brief.exitCode, 0);
    EXPECT_LE(Lines(brief.out).size(), 40u) << "one screen";
    for (const char *part : {"Usage: infohost", "Commands:", "Options:", "infohost help all", "man infohost"})
        EXPECT_NE(brief.out.find(part), std::string::npos) << part;
    // The command and the option must print the same brief text; only "help all" prints the full
    // manual.
    EXPECT_EQ(RunInfohost({"help"}, env()).out, brief.out);
    HostRun help = RunInfohost({"help", "all"}, env());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: infohost [run] [OPTIONS]\n", 0), 0u) << help.out.substr(0, 80);
    EXPECT_NE(help.out.find("Environment: LANGUAGE"), std::string::npos);
    for (const char *part : {"Commands:", "Options:", "The configuration file", "Status bars:", "Exit status:", "Examples:"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    // The word belongs to the module interface, which a user of the program never meets.
    EXPECT_EQ(help.out.find("ordinal"), std::string::npos) << "the manual speaks the user's terms";
    for (const char *part : {"check [--config FILE]", "example BAR", "--info", "{-}"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    size_t modulesAt = help.out.find("\nModules: ");
    ASSERT_NE(modulesAt, std::string::npos);
    // Takes the paragraph from "Modules:" up to the next blank line. With the line feed found at
    // 100 and the blank line at 180, it copies 79 characters from position 101.
    std::string modules = help.out.substr(modulesAt + 1, help.out.find("\n\n", modulesAt) - modulesAt - 1);
    // The paragraph is wrapped to the screen's width. Line feeds become spaces so that a name and
    // its bracket are found even when a line ends between them.
    std::replace(modules.begin(), modules.end(), '\n', ' ');
    for (const char *module : {"sixcast (", "daycast (", "ratefeed (", "obsfeed (", "meteocast (", "ecbrates (", "metarfeed (", "metnocast ("})
        EXPECT_NE(modules.find(module), std::string::npos) << module << " is not in the help's " << modules;
    HostRun version = RunInfohost({"--version"}, env());
    EXPECT_EQ(version.exitCode, 0);
    std::vector<std::string> lines = Lines(version.out);
    ASSERT_EQ(lines.size(), 2u) << version.out;
    EXPECT_EQ(lines[0], "infohost " INFOHOST_VERSION);
    // The expected version is asked of the libcurl loaded in the test process, so the check holds
    // with whichever libcurl is installed, provided infohost loads the same one.
    EXPECT_EQ(lines[1].rfind("libcurl " + std::string(curl_version_info(CURLVERSION_NOW)->version), 0), 0u)
        << lines[1];
    EXPECT_NE(lines[1].find(", pugixml 1."), std::string::npos) << lines[1];
}

TEST_F(Infohost, ASettingOfTheCommandLineGetsTheFilesWarnings) {
    std::vector<std::string> environment = env();
    environment.push_back("DAYCAST_HOST=127.0.0.1:1"); // refused at once: nothing leaves the machine
    // Byte FC is no valid UTF-8 here. Read as windows-1251 it is the Cyrillic soft sign, U+044C,
    // which the warning prints in UTF-8 as D1 8C. The second setting has 33 bytes, two more than
    // the 31 that daycast keeps.
    HostRun run = RunInfohost({"--once", "daycast", "wundgr.query=M\xFCnchen", "ICAO=" + std::string(33, 'x')},
                              environment);
    std::vector<std::string> lines = Lines(run.err);
    // Exactly two warnings, in the order in which the settings stand on the command line.
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0], "infohost: warning: command line: [daycast] wundgr.query = 'M\xD1\x8Cnchen' is not UTF-8 and is "
                        "read as windows-1251 (write it in UTF-8)");
    EXPECT_EQ(lines[1].rfind("infohost: warning: command line: [daycast] ICAO is 33 bytes long; daycast keeps the "
                             "first 31",
                             0),
              0u)
        << lines[1];
}

TEST_F(Infohost, InstanceGivenSeveralTimesRunsThoseInFileOrder) {
    // Starts with the bracket that closes the section's name, so "[a" + section + "1" becomes a
    // section [a] with its module and test.value = 1.
    std::string section = "]\nmodule = " FAKE_FEED "\ntest.value = ";
    fs::path file = dir / "config.ini";
    WriteFile(file, "[a" + section + "1\n[b" + section + "2\n[c" + section + "3\n");
    HostRun run = RunInfohost({"--once", "--format", "json", "--config", file.string(), "--instance", "c",
                               "--instance", "a"},
                              env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<nlohmann::json> objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 2u) << run.out;
    // Asked for as c, then a, the instances come out as a, then c, and b does not run at all.
    EXPECT_EQ(objects[0]["instance"], "a");
    EXPECT_EQ(objects[1]["instance"], "c");
    // One unknown name is enough to refuse the run, even though [a] exists.
    HostRun missing = RunInfohost({"--once", "--config", file.string(), "--instance", "a", "--instance", "d"}, env());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("no instance [d] in the configuration"), std::string::npos) << missing.err;
}

// "infohost example BAR": a snippet in the bar's own syntax that runs this
// very program for each instance of the file.
class InfohostExample : public Infohost {
  protected:
    // Writes a configuration with two instances, uuee before moscow, and asks for the bar's
    // snippet. Standard error must stay empty, since bars take the snippet from standard output
    // alone.
    HostRun example(const std::string &bar) {
        fs::path file = dir / "config.ini";
        WriteFile(file, "[uuee]\nmodule = obsfeed\nICAO = UUEE\n\n[moscow]\nmodule = sixcast\nrp5.id = 27612\n");
        HostRun run = RunInfohost({"example", bar, "--config", file.string()}, env());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return run;
    }
    // Snippets name the program by its full path with symbolic links resolved, so the expected
    // text is put through canonical as well.
    std::string program() const { return fs::canonical(INFOHOST_PATH).string(); }
    // Begins with a space so that it can be set directly after program().
    std::string configOption() const { return " --config " + (dir / "config.ini").string(); }
};

TEST_F(InfohostExample, WaybarIsJsonWithExecAndReturnType) {
    HostRun run = example("waybar");
    // The members of waybar's configuration object; it reads comments.
    std::string members = run.out.substr(0, run.out.find("\n/* ~/.config/waybar/style.css")); // the CSS follows
    // The snippet holds only the members of an object, so braces are put around it. The last two
    // arguments make the parser return a discarded value instead of throwing, and skip comments.
    nlohmann::json object = nlohmann::json::parse("{" + members + "}", nullptr, false, true);
    ASSERT_FALSE(object.is_discarded()) << run.out;
    // One member for each instance of the file and nothing besides.
    ASSERT_EQ(object.size(), 2u) << run.out;
    EXPECT_EQ(object["custom/uuee"]["exec"],
              "exec " + program() + configOption() + " --format waybar --instance uuee");
    EXPECT_EQ(object["custom/uuee"]["return-type"], "json");
    EXPECT_EQ(object["custom/moscow"]["exec"],
              "exec " + program() + configOption() + " --format waybar --instance moscow");
}

struct ExampleCase {
    const char *bar;
    const char *snippet; // a part of the output; RUN stands for the program and its --config
};

void PrintTo(const ExampleCase &c, std::ostream *out) { *out << c.bar; }

class InfohostExamples : public InfohostExample, public testing::WithParamInterface<ExampleCase> {};

TEST_P(InfohostExamples, RunThisProgramTheBarsWay) {
    HostRun run = example(GetParam().bar);
    std::string snippet = GetParam().snippet;
    // The search starts from the front again after each replacement, so the text put in must not
    // itself contain RUN, or the loop would not end.
    for (std::size_t at; (at = snippet.find("RUN")) != std::string::npos;)
        snippet.replace(at, 3, program() + configOption());
    EXPECT_NE(run.out.find(snippet), std::string::npos) << run.out;
}

// A bar may have several rows, each looking for another part of its output. The i3bar row has no
// --instance, while the per-instance bars repeat their command for uuee and moscow.
const ExampleCase kExamples[] = {
    {"i3bar", "bar {\n    status_command exec RUN --format i3bar\n}\n"}, // every instance in one bar
    {"i3blocks", "[uuee]\ncommand=exec RUN --format i3blocks --instance uuee\nformat=json\ninterval=persist\n\n"
                 "[moscow]\ncommand=exec RUN --format i3blocks --instance moscow\nformat=json\ninterval=persist\n"},
    {"polybar", "[module/uuee]\ntype = custom/script\nexec = RUN --format polybar --instance uuee\ntail = true\n"},
    {"polybar", ";   font-1 = Symbola:size=10;2\n"}, // polybar draws symbols only from fonts it is given
    {"conky", "conky.text = [[\n${texeci 900 RUN --once --instance uuee}\n${texeci 900 RUN --once --instance moscow}\n]]\n"},
    {"waybar", "#custom-uuee { padding: 0 8px; margin: 0 4px; }\n"}, // waybar's own style sets modules touching
    {"waybar", "#custom-moscow.stale { color: #e5c07b; }\n#custom-moscow.error { color: #ff6b6b; }\n"},
};

INSTANTIATE_TEST_SUITE_P(Bars, InfohostExamples, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<ExampleCase> &info) {
                             // The index keeps the names apart where a bar occurs more than once:
                             // the two polybar rows become polybar2 and polybar3.
                             return std::string(info.param.bar) + std::to_string(info.index);
                         });

TEST_F(InfohostExample, WithoutAConfigurationItSaysNameAndQuotesForTheShell) {
    HostRun run = RunInfohost({"example", "i3blocks", "--instance", "it's"}, env());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Inside single quotes the shell has no escape, so the quote in it's is written by closing the
    // string, adding an escaped quote and opening the string again: 'it'\''s'.
    EXPECT_NE(run.out.find("--format i3blocks --instance 'it'\\''s'\n"), std::string::npos) << run.out;
    // Without a configuration or an --instance there is no name to put in. The snippet is still
    // printed and the exit code stays 0, with NAME as a placeholder explained on standard error.
    HostRun unnamed = RunInfohost({"example", "polybar"}, env());
    EXPECT_EQ(unnamed.exitCode, 0) << unnamed.err;
    EXPECT_NE(unnamed.out.find("--format polybar --instance NAME\n"), std::string::npos) << unnamed.out;
    EXPECT_NE(unnamed.err.find("the example says NAME where an instance's name belongs"), std::string::npos)
        << unnamed.err;
}

} // namespace
