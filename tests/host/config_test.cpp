// The configuration file: every mistake is one message naming the file and
// the line, a key that a known module does not read is a warning, and
// "settings" prints what the modules keep without touching the file.
#include <string>

#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host_process.h"
#include "host_test_util.h"

namespace {

using namespace hosttest;

// Adds nothing to Scratch: it exists so that the tests below run under the suite name Config and
// share the helpers that make a file, its environment and the trace path.
class Config : public Scratch {};

// One faulty configuration and the complaint it must cause. The rows are plain literals, so a
// row's file text ends at its first NUL byte; text that holds NUL bytes needs CheckCase, which
// stores a std::string.
struct ConfigError {
    const char *name;
    // The file's text. The word LONGLINE in it is a placeholder that the test swaps for a very
    // long run of x before writing the file.
    const char *file;
    // In this table 2 goes with mistakes visible in the text itself, such as a bad key, value or
    // section, and 3 with a module that is not found or that refuses or lacks a setting.
    int exitCode;
    // Matched as a part of the output, so a row may stop early. It starts with the line number,
    // except in NoInstance, where no line is to blame and a blank follows the colon.
    const char *message; // follows "config.ini:"
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ConfigError. Without it a failing case would be shown as a dump of the struct's bytes instead of
// its name.
void PrintTo(const ConfigError &c, std::ostream *out) { *out << c.name; }

class ConfigErrors : public Config, public testing::WithParamInterface<ConfigError> {};

// Runs the host once per row as a child process and checks its exit code and both output streams,
// so a new mistake needs just a new row in the table.
TEST_P(ConfigErrors, NameTheFileAndTheLine) {
    const ConfigError &c = GetParam();
    std::string text = c.file;
    // The 8 is the length of the placeholder. With "x = " before it the line grows to 4 + 65536 =
    // 65540 bytes and must be refused, while the LineOf64KiB row further down shows that a line of
    // exactly 65536 bytes still passes.
    if (std::size_t at = text.find("LONGLINE"); at != std::string::npos)
        text.replace(at, 8, std::string(64 * 1024, 'x'));
    fs::path file = config(text);
    HostRun run = RunInfohost({"--once", "--config", file.string()}, env());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // Exactly one line: a row whose text also triggers a warning or a second complaint fails here,
    // so keep a single mistake per row.
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(file.string() + ":" + c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(trace())) << "no module was started";
}

const ConfigError kConfigErrors[] = {
    {"NotIniSyntax", "[a]\nmodule = sixcast\nthis line is nothing\n", 2,
     "3: not a [section], a key = value line or a comment"},
    {"KeyBeforeAnySection", "; comment\nunits = C\n", 2, "2: 'units' stands before the first [section]"},
    {"UnknownDisplayKey", "[display]\nunits = C\ncolour = red\n", 2, "3: [display] has no key 'colour'"},
    {"BadUnits", "[display]\nunits = K\n", 2, "2: units = 'K' is neither C nor F"},
    {"LongSuffix", "[display]\n\nsuffix = degC\n", 2, "3: the unit suffix 'degC' is longer than 3 bytes"},
    {"ColourByName", "[display]\ncolor-error = red\n", 2, "2: color-error = 'red' is not a colour #rrggbb"},
    {"ShortColour", "[display]\ncolor-stale = #fff\n", 2, "2: color-stale = '#fff' is not a colour"},
    {"NoTooltip", "[display]\ntooltip-lines = 0\n", 2, "2: tooltip-lines = '0' is not a number from 1 to 1000"},
    {"UnknownIcons", "[display]\nicons = emoji\n", 2, "2: icons = 'emoji' is none of unicode, nerd and none"},
    {"UnknownNotify", "[display]\nnotify = alerts\n", 2, "2: notify = 'alerts' is not a list of alert and error"},
    {"NotifyNoneAndMore", "[display]\nnotify = none, error\n", 2, "2: notify = 'none, error' is not a list"},
    {"BadAlertColour", "[display]\ncolor-alert = red\n", 2, "2: color-alert = 'red' is not a colour"},
    {"NotifyWhenWithoutOperator", "[rates]\nmodule = ratefeed\ncbr.list = USD\nnotify-when = USD 100\n", 2,
     "4: [rates] notify-when = 'USD 100' is not FIELD OP NUMBER"},
    {"BadTimeout", "[network]\nconnect-timeout = 10s\n", 2,
     "2: connect-timeout = '10s' is not a number of seconds from 1 to 86400"},
    {"ZeroStall", "[network]\nstall-timeout = 0\n", 2, "2: stall-timeout = '0' is not a number"},
    {"UnknownNetworkKey", "[network]\nretries = 3\n", 2, "2: [network] has no key 'retries'"},
    {"UnknownWindUnit", "[display]\nwind = kmh\n", 2, "2: wind = 'kmh' is none of m/s, km/h, mph and kn"},
    {"UnknownPressureUnit", "[display]\npressure = mbar\n", 2, "2: pressure = 'mbar' is none of hPa, mmHg and inHg"},
    {"RuleWithoutColour", "[a]\nmodule = sixcast\ncolor-when = Temperature < 0\n", 2,
     "3: color-when: 'Temperature < 0' gives nothing after a ':'"},
    {"RuleColourByName", "[a]\nmodule = sixcast\ncolor-when = Temperature < 0 : blue\n", 2,
     "3: color-when: 'blue' is not a colour #rrggbb"},
    {"RuleWithoutNumber", "[a]\nmodule = sixcast\ncolor-when = Temperature < zero : #88c0ff\n", 2,
     "3: color-when: 'zero' in 'Temperature < zero' is not a number"},
    {"RuleClassNotAName", "[a]\nmodule = sixcast\nclass-when = Temperature < 0 : 1cold\n", 2,
     "3: class-when: '1cold' is not a class name"},
    {"ProxyWithABlank", "[network]\nproxy = http://a b\n", 2, "2: the proxy 'http://a b' holds a blank"},
    {"SectionWithoutModule", "[display]\nunits = C\n\n[moscow]\nrp5.id = 1\n", 2,
     "4: [moscow] names no module"},
    {"EmptySection", "[moscow]\n", 2, "1: [moscow] names no module"},
    {"SectionTwice", "[a]\nmodule = sixcast\n[a]\nmodule = obsfeed\n", 2, "3: [a] appears twice"},
    {"KeyTwice", "[a]\nmodule = sixcast\nrp5.id = 1\nrp5.id = 2\n", 2, "4: 'rp5.id' appears twice in [a]"},
    {"IndentedContinuation", "[a]\nmodule = sixcast\n  rp5.id = 1\n", 2, "3: 'module' appears twice in [a]"},
    {"BadSectionName", "[my city]\nmodule = sixcast\n", 2,
     "1: the section name 'my city' may hold only letters, digits"},
    {"LongLine", "[a]\nmodule = sixcast\nrp5.id = 1\nx = LONGLINE\n", 2, "4: the line is longer than"},
    {"NoInstance", "[display]\nunits = F\n", 2, " no instance: add a section"},
    {"UnknownModule", "[a]\n\nmodule = sixcats\nrp5.id = 1\n", 3, "3: [a] no module sixcats in "},
    {"ModulePathMissing", "[a]\nmodule = ./mods/x.so\n", 3, "2: [a] no module ./mods/x.so at "},
    {"InitRefusesTheSettings", "[moscow]\nmodule = sixcast\nrp5.id = moscow\n", 3,
     "3: [moscow] rp5.id = 'moscow': sixcast refused it (a number, the rp5 location id)"},
    {"RefusalNamesTheKeysLineAndValue", "[uuee]\nmodule = obsfeed\n\nICAO = UUE\n", 3,
     "4: [uuee] ICAO = 'UUE': obsfeed refused it (four letters, a station code)"},
    {"RefusalOfFiveLetters", "[uuee]\nmodule = obsfeed\nICAO = UUEEX\n", 3,
     "3: [uuee] ICAO = 'UUEEX': obsfeed refused it"},
    {"RefusalOfDigits", "[uuee]\nmodule = obsfeed\nicao = 1234\n", 3, "3: [uuee] icao = '1234': obsfeed refused it"},
    {"MissingKeyNamesTheSection", "[uuee]\nmodule = obsfeed\n", 3,
     "1: [uuee] obsfeed needs ICAO (four letters, a station code), for example ICAO = UUEE"},
    {"MissingKeysOfMeteocastOnOneLine", "[m]\nmodule = meteocast\n", 3,
     "1: [m] meteocast needs latitude (decimal degrees from -90 to 90, with longitude), for example latitude = "
     "55.75, longitude = 37.62"},
    {"RefusedPlaceNamesItsLineAndValue",
     "[m]\nmodule = meteocast\nplace = Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch-on-the-isle\n", 3,
     "3: [m] place = 'Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch-on-the-isle': meteocast refused "
     "it (a place name of at most 63 bytes, looked up once)"},
    {"RefusedIcaoOfDaycastIsNamed", "[w]\nmodule = daycast\nICAO =\n", 3,
     "3: [w] ICAO = '': daycast refused it (a place or an ICAO station code, read when"},
    {"BothKeysOfDaycast", "[w]\nmodule = daycast\nwundgr.query =\nICAO =\n", 3,
     "3: [w] wundgr.query = '', ICAO = '': daycast refused them (wundgr.query: a place"},
    {"ModuleKeyInUpperCaseStillCounts", "[uuee]\nMODULE = obsfeed\nICAO = 12\n", 3,
     "3: [uuee] ICAO = '12': obsfeed refused it"},
    {"KeysTwiceInAnotherCase", "[uuee]\nmodule = obsfeed\nICAO = UUEE\nicao = KDEN\n", 2,
     "4: 'icao' appears twice in [uuee] (keys compare regardless of case"},
    {"DisplaySectionInAnyCase", "[Display]\nUNITS = K\n", 2, "2: units = 'K' is neither C nor F"},
    {"InlineCommentEndsTheValue", "[uuee]\nmodule = obsfeed ; the METAR module\nICAO = UUE # Sheremetyevo\n", 3,
     "3: [uuee] ICAO = 'UUE': obsfeed refused it"},
    {"ValueStartingWithAHashIsNoComment", "[display]\ncolor-error = #aa0000 ; dark red\ncolor-stale = #abc # short\n", 2,
     "3: color-stale = '#abc' is not a colour #rrggbb"},
    {"DisplayKeyMisspelt", "[display]\nuntis = C\n", 2,
     "2: [display] has no key 'untis'; did you mean 'units'? (known: 'units', 'suffix', 'color-ok', 'color-stale', "
     "'color-error', 'color-alert', 'tooltip-lines', 'icons', 'wind', 'pressure', 'notify')"},
    {"NetworkKeyMisspelt", "[network]\nproxi = http://p:1\n", 2, "2: [network] has no key 'proxi'; did you mean 'proxy'?"},
    {"UnknownKeyFarFromAny", "[network]\nretries = 3\n", 2,
     "2: [network] has no key 'retries' (known: 'proxy', 'connect-timeout', 'stall-timeout', 'deadline', 'share')"},
    {"DisplaySectionMisspelt", "[dispaly]\nunits = C\n", 2, "1: [dispaly] names no module; did you mean [display]?"},
    {"NetworkSectionMisspelt", "[netwrok]\nproxy = http://p:1\n", 2, "1: [netwrok] names no module; did you mean [network]?"},
    {"SectionTwiceInAnotherCase", "[Berlin]\nmodule = obsfeed\n[berlin]\nmodule = obsfeed\n", 2,
     "3: [berlin] appears twice (section names compare regardless of case)"},
    {"QuoteLeftOpen", "[a]\nmodule = obsfeed\ntemplate = \"{Temperature} ; x\n", 2,
     "3: the value's opening double quote is never closed on its line"},
    {"TextAfterTheClosingQuote", "[a]\nmodule = obsfeed\ntemplate = \"{Temperature}\" x\n", 2,
     "3: text follows the value's closing double quote (only a comment may)"},
    {"QuotedValueKeepsItsBlanksAndMarks", "[uuee]\nmodule = obsfeed\nICAO = \" UU ;EE\" ; a comment\n", 3,
     "3: [uuee] ICAO = ' UU ;EE': obsfeed refused it"},
    {"HashWithoutABlankIsPartOfTheValue", "[uuee]\nmodule = obsfeed\nICAO = UUEE#1\n", 3,
     "3: [uuee] ICAO = 'UUEE#1': obsfeed refused it"},
};

// The row's name becomes the last part of the test's name. GoogleTest accepts letters, digits and
// underscores there and refuses duplicates within one instantiation, so a new row needs a fresh
// name of that form.
INSTANTIATE_TEST_SUITE_P(Table, ConfigErrors, testing::ValuesIn(kConfigErrors),
                         [](const testing::TestParamInfo<ConfigError> &info) { return info.param.name; });

// "infohost check" on files that are odd or hold what would change in
// silence: the one line on standard error says what it is (FILE stands
// for the file's path), and only a file that runs counts its instances.
struct CheckCase {
    const char *name;
    // A std::string because some rows hold NUL bytes. Those rows pass the length explicitly, since
    // construction from a bare literal would stop at the first NUL: 10 is two mark bytes plus four
    // characters of two bytes, and 8 is the same text without the mark.
    std::string bytes;
    int exitCode;
    // The complete standard error text without its final newline. An empty string means the file
    // must pass in silence.
    const char *err;
};

void PrintTo(const CheckCase &c, std::ostream *out) { *out << c.name; }

class CheckedFiles : public Config, public testing::WithParamInterface<CheckCase> {};

// Unlike NameTheFileAndTheLine, this compares standard error as a whole, so any extra word or line
// in the host's message fails the row.
TEST_P(CheckedFiles, SayWhatTheyAre) {
    const CheckCase &c = GetParam();
    fs::path file = config(c.bytes);
    HostRun run = RunInfohost({"check", "--config", file.string()}, env());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    std::string err = c.err;
    // The newline is added together with the path, so a row with an empty err stays empty and
    // demands no output at all. Just the first FILE is replaced; a message naming the path twice
    // would need more than this.
    if (std::size_t at = err.find("FILE"); at != std::string::npos)
        err = err.replace(at, 4, file.string()) + "\n";
    EXPECT_EQ(run.err, err);
    // A row with exit code 0 has to define exactly one instance and leave share unset, because the
    // count of 1 and the 300 s are fixed here. A warning does not change the exit code or hold
    // back the count.
    EXPECT_EQ(run.out, c.exitCode == 0 ? "1 instance ready\nreplies are shared for 300 s ([network] share)\n" : "");
}

// Rows at a limit sit just past it. CurrencyCodesBeyondTwenty lists nine a codes, nine b codes, c1
// and c2, which makes 20, so c3 is the one left out; its semicolon has no blank before it and
// therefore separates codes instead of starting a comment. ValueCutToTheModulesRoom gives 40 bytes
// where 31 are kept. In the Latin-1 row the byte FC is a soft sign in windows-1251, which is D1 8C
// in UTF-8, so the warning shows the text as it was understood.
const CheckCase kCheckCases[] = {
    {"Utf16WithItsMark", std::string("\xFF\xFE[\0a\0]\0\n\0", 10), 2, "infohost: FILE: is UTF-16 text; save it as UTF-8"},
    {"Utf16BigEndian", std::string("\xFE\xFF\0[\0a\0]\0\n", 10), 2, "infohost: FILE: is UTF-16 text; save it as UTF-8"},
    {"Utf16WithoutAMark", std::string("[\0a\0]\0\n\0", 8), 2,
     "infohost: FILE:1: the line holds a NUL byte: the file is not text (UTF-16? save it as UTF-8)"},
    {"ByteOrderMarkIsSkipped", "\xEF\xBB\xBF[uuee]\nmodule = obsfeed\nICAO = UUEE\n", 0,
     "infohost: warning: FILE:1: the file starts with a UTF-8 byte order mark, which is skipped"},
    {"ValueCutToTheModulesRoom", "[w]\nmodule = daycast\nwundgr.query = " + std::string(40, 'q') + "\n", 0,
     "infohost: warning: FILE:3: [w] wundgr.query is 40 bytes long; daycast keeps the first 31: "
     "'qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq'"},
    {"Latin1IsReadAsWindows1251", "[w]\nmodule = daycast\nwundgr.query = M\xFCnchen\n", 0,
     "infohost: warning: FILE:3: [w] wundgr.query = 'M\xD1\x8Cnchen' is not UTF-8 and is read as windows-1251 "
     "(write it in UTF-8)"},
    {"UnknownKeyOfAKnownModule", "[uuee]\nmodule = obsfeed\nICAO = UUEE\nrp5.id = 1\n", 0,
     "infohost: warning: FILE:4: [uuee] obsfeed does not read 'rp5.id' (ICAO: the four-letter station code)"},
    {"CommentCutATemplate", "[uuee]\nmodule = obsfeed\nICAO = UUEE\ntemplate = {Temperature} ; {Wind}\n", 0,
     "infohost: warning: FILE:4: [uuee] template is cut at a comment mark (' ;' or ' #'); put it in double quotes "
     "to keep it whole"},
    {"CurrencyCodeTooLong", "[r]\nmodule = ratefeed\ncbr.list = usd,euro\n", 0,
     "infohost: warning: FILE:3: [r] cbr.list: 'EURO' is longer than a code; ratefeed reads 'EUR'"},
    {"CurrencyCodesBeyondTwenty",
     "[r]\nmodule = ratefeed\ncbr.list = a1 a2 a3 a4 a5 a6 a7 a8 a9 b1 b2 b3 b4 b5 b6 b7 b8 b9 c1 c2;c3\n", 0,
     "infohost: warning: FILE:3: [r] cbr.list: ratefeed reads the first 20 codes and leaves out C3"},
    {"LineOf64KiB", "[uuee]\nmodule = obsfeed\nICAO = UUEE\n; " + std::string(64 * 1024 - 2, 'x') + "\n", 0, ""},
    {"NotIniSyntax", "[a]\nmodule = obsfeed\nICAO = UUEE\nthis is nothing\n", 2,
     "infohost: FILE:4: not a [section], a key = value line or a comment"},
};

// NotIniSyntax stands in both tables without a clash, because the names have to be unique only
// within their own suite.
INSTANTIATE_TEST_SUITE_P(Table, CheckedFiles, testing::ValuesIn(kCheckCases),
                         [](const testing::TestParamInfo<CheckCase> &info) { return info.param.name; });

// A pipe can be read only once: nothing of it may be lost to a look at
// its first bytes.
TEST_F(Config, AFileFromAPipeIsReadWhole) {
    fs::path fifo = dir / "config.fifo";
    // Asserted before the thread starts: a fatal failure returns from the test, and leaving while
    // a std::thread is still joinable would end the whole process.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The writer needs a thread of its own, because opening a FIFO for writing blocks until
    // someone opens it for reading, and here the reader is the child process started further down.
    std::thread writer([&fifo] {
        int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        const std::string text = "[uuee]\nmodule = obsfeed\nICAO = UUEE\n";
        // The text is far smaller than a pipe's buffer, so one write takes it whole and a short
        // count is a real failure.
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        // Closing the last writing end is what gives the reader its end of file; while it stays
        // open the host would wait for more.
        close(fd);
    });
    HostRun run = RunInfohost({"check", "--config", fifo.string()}, env());
    writer.join();
    // Success needs the first bytes too: had the host read some to look for a mark and then
    // dropped them, the [uuee] header would be damaged and no instance would be counted.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1 instance ready\nreplies are shared for 300 s ([network] share)\n");
}

// The file's template reaches the bar as written between its quotes,
// like the command line's.
TEST_F(Config, AQuotedTemplateKeepsItsSemicolon) {
    // FAKE_FEED is a string literal joined to its neighbours by the compiler. Without the double
    // quotes the value would end at the first " ;", as the CommentCutATemplate row shows.
    fs::path file = config("[fake]\nmodule = " FAKE_FEED "\ntest.value = 1\ntemplate = \"{name} ; {name} # x\"\n");
    HostRun run = RunInfohost({"--once", "--format", "i3blocks", "--config", file.string()}, env());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // at(0) throws when nothing was printed, which GoogleTest reports as a failure, where [0]
    // would be undefined behaviour.
    EXPECT_EQ(Lines(run.out).at(0), "fake: fake ; fake # x") << run.out;
}

// On Linux a directory can be opened for reading and fails only when it is read, so a plain
// "cannot open" would not cover this case.
TEST_F(Config, ADirectoryIsNamedAsOne) {
    HostRun run = RunInfohost({"check", "--config", dir.string()}, env());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "infohost: " + dir.string() + ": is a directory, not a configuration file\n");
}

TEST_F(Config, AnUnreadableFileSaysSo) {
    fs::path file = config("[a]\nmodule = obsfeed\nICAO = UUEE\n");
    // Replaces the whole mode, leaving the owner write permission and no read permission.
    fs::permissions(file, fs::perms::owner_write);
    // Root passes permission checks regardless of the mode, so the failure cannot be provoked then
    // and the test is skipped instead of failing.
    if (access(file.c_str(), R_OK) == 0)
        GTEST_SKIP() << "this user reads any file (root)";
    HostRun run = RunInfohost({"check", "--config", file.string()}, env());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "infohost: " + file.string() +
                           ": cannot open: Permission denied (the file is not readable for this user)\n");
}

// The default configuration path that cannot be looked at (a loop of
// links, a folder this user cannot search) is a message and exit 2 for a
// run and for check alike, never a crash.
TEST_F(Config, ADefaultPathThatCannotBeLookedAtSaysWhy) {
    struct Case {
        const char *name;
        const char *reason;
    };
    for (const Case &c : {Case{"loop", "Too many levels of symbolic links"}, Case{"unsearchable", "Permission denied"}}) {
        fs::path folder = dir / "config" / "infohost";
        // The second round starts from an empty folder. The links left by the first are removed
        // themselves, not followed, so the loop does no harm here.
        fs::remove_all(dir / "config");
        fs::create_directories(folder);
        if (std::string(c.name) == "loop") {
            // Two links that point at each other. Their targets are relative and so resolve inside
            // the folder, and following either one ends in the system's "too many levels" error.
            fs::create_symlink("other.ini", folder / "config.ini");
            fs::create_symlink("config.ini", folder / "other.ini");
        } else {
            WriteFile(folder / "config.ini", "[a]\nmodule = obsfeed\nICAO = UUEE\n");
            // With no search permission on the folder, even asking whether the file inside exists
            // is denied, although the file itself is readable.
            fs::permissions(folder, fs::perms::none);
            if (access((folder / "config.ini").c_str(), R_OK) == 0) {
                // The permissions go back before the round is skipped, or the folder could get in
                // the way of later clean-up.
                fs::permissions(folder, fs::perms::owner_all);
                continue; // this user searches any folder (root)
            }
        }
        // Neither command gets --config, so both have to work out the default path from the
        // environment, which leads to this folder.
        for (const char *command : {"--once", "check"}) {
            HostRun run = RunInfohost({command}, env());
            // These checks do not stop the test on failure, so control still reaches the line that
            // gives the folder its permissions back.
            EXPECT_EQ(run.exitCode, 2) << c.name << " " << command << ": " << run.err;
            EXPECT_EQ(run.err, "infohost: " + (folder / "config.ini").string() +
                                   ": cannot look at the configuration: " + c.reason + "\n")
                << c.name << " " << command;
        }
        fs::permissions(folder, fs::perms::owner_all);
    }
}

TEST_F(Config, CheckStartsEveryInstanceAndDownloadsNothing) {
    // Four sections but two instances: [display] and [network] hold settings of the host and are
    // not counted. The share of 0 also selects the other wording of the second output line.
    fs::path file = config("[display]\nunits = F\n\n[network]\nshare = 0\n\n[uuee]\nmodule = obsfeed\nICAO = UUEE # Sheremetyevo\n\n"
                           "[fake]\nmodule = " FAKE_FEED "\ntest.value = 1\n");
    HostRun run = RunInfohost({"check", "--config", file.string()}, env());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "2 instances ready\nreplies are not shared ([network] share = 0)\n");
    EXPECT_EQ(run.err, "");
    // The trace holds the calls made to the fake module, in order. Each start is paired with its
    // end, Init with Done and InitModule with DoneModule, so check also has to shut down what it
    // started.
    EXPECT_EQ(ReadFile(trace()), "InitModule\nInit\nDone\nDoneModule\n") << "no Update: nothing downloaded";
}

TEST_F(Config, CheckNamesEveryProblemOnALineOfItsOwn) {
    fs::path file = config("[uuee]\nmodule = obsfeed\n\nICAO = UUE\n\n[gone]\nmodule = nosuchmodule\n\n"
                           "[good]\nmodule = obsfeed\nICAO = KDEN\n");
    HostRun run = RunInfohost({"check", "--config", file.string()}, env());
    EXPECT_EQ(run.exitCode, 3);
    std::vector<std::string> lines = Lines(run.err);
    // Fatal, because the lines are indexed next.
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0], "infohost: " + file.string() + ":4: [uuee] ICAO = 'UUE': obsfeed refused it (four letters, "
                                                       "a station code)");
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    // What follows "in" is left unchecked.
    EXPECT_EQ(lines[1].rfind("infohost: " + file.string() + ":7: [gone] no module nosuchmodule in ", 0), 0u)
        << lines[1];
    EXPECT_EQ(run.out, "") << "no count while anything is wrong";
}

TEST_F(Config, AMissingFileIsNamed) {
    HostRun run = RunInfohost({"--once", "--config", (dir / "absent.ini").string()}, env());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find((dir / "absent.ini").string() + ": cannot open: No such file or directory"),
              std::string::npos)
        << run.err;
}

TEST_F(Config, AnUnknownKeyOfAKnownModuleIsAWarning) {
    // Init of obsfeed refuses before any download: the warning came first.
    fs::path file = config("[denver]\nmodule = obsfeed\nICAO = KDENVER\nrp5.id = 1\n");
    HostRun run = RunInfohost({"--once", "--config", file.string()}, env());
    std::vector<std::string> lines = Lines(run.err);
    // The warning and then the refusal of KDENVER, which is not four letters. The exit code of 3
    // comes from the refusal; the same unknown key beside a valid ICAO exits with 0 in the
    // CheckedFiles table.
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0], "infohost: warning: " + file.string() +
                            ":4: [denver] obsfeed does not read 'rp5.id' (ICAO: the four-letter station code)");
    EXPECT_EQ(run.exitCode, 3);
}

TEST_F(Config, TheDefaultFileIsFoundUnderXdgConfigHome) {
    fs::create_directories(dir / "config" / "infohost");
    WriteFile(dir / "config" / "infohost" / "config.ini", "[denver]\nmodule = obsfeed\nICAO = no\n");
    HostRun run = RunInfohost({"--once"}, env());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("config.ini:3: [denver] ICAO = 'no': obsfeed refused it"), std::string::npos) << run.err;
}

// A template that needs its quotes keeps them in what settings prints, so
// the printed file reads back as the same.
TEST_F(Config, SettingsQuotesAValueThatNeedsIt) {
    // Two things here need the quotes: the leading blank, which would otherwise be lost, and the "
    // ;", which would start a comment.
    fs::path file = config("[t]\nmodule = obsfeed\nICAO = UUEE\ntemplate = \" {Temperature} ; #x\"\n");
    HostRun run = RunInfohost({"settings", "--config", file.string()}, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\ntemplate = \" {Temperature} ; #x\"\n"), std::string::npos) << run.out;
    fs::path again = dir / "again.ini";
    WriteFile(again, run.out);
    // Compares two generations of output, so a value that lost its quotes or gained a second pair
    // on the way through would show up.
    EXPECT_EQ(RunInfohost({"settings", "--config", again.string()}, env()).out, run.out);
}

TEST_F(Config, SettingsPrintsWhatTheModulesKeepAndLeavesTheFileAlone) {
    // The values are chosen to differ from what the modules keep: 0027612 must come back as 27612
    // and kden as KDEN. Keys left out must appear with their defaults, such as connect-timeout =
    // 30.
    std::string text = "[display]\nunits = F\nsuffix = dF\n\n[network]\nstall-timeout = 20\nshare = 0\n\n"
                       "[moscow]\nmodule = sixcast\nrp5.id = 0027612\n\n"
                       "[denver]\nmodule = obsfeed\nICAO = kden\n";
    fs::path file = config(text);
    HostRun run = RunInfohost({"settings", "--config", file.string()}, env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole text is compared, including section order and blank lines, so a new setting that
    // is printed by default has to be added here. Settings without a value appear as comment
    // lines, which keeps the output valid as a configuration.
    EXPECT_EQ(run.out, "[display]\nunits = F\nsuffix = dF\n"
                       "; color-ok: none given, a healthy instance keeps the bar's colour\n"
                       "color-stale = #e5c07b\ncolor-error = #ff6b6b\ncolor-alert = #ff6b6b\ntooltip-lines = 40\n"
                       "icons = unicode\nnotify = none\n\n"
                       "[network]\n; proxy: none given, the environment's http_proxy applies\n"
                       "connect-timeout = 30\nstall-timeout = 20\ndeadline = 120\nshare = 0\n\n"
                       "[moscow]\nmodule = sixcast\nrp5.id = 27612\n\n[denver]\nmodule = obsfeed\nICAO = KDEN\n");
    // A byte-for-byte comparison: settings reports the normalised values on standard output and
    // must not write them back.
    EXPECT_EQ(ReadFile(file), text);
    // What it prints reads back as the same configuration.
    fs::path again = dir / "again.ini";
    WriteFile(again, run.out);
    HostRun reread = RunInfohost({"settings", "--config", again.string()}, env());
    EXPECT_EQ(reread.exitCode, 0) << reread.err;
    // Printing has to be a fixed point: values already normalised and defaults now written out
    // must give the same text again.
    EXPECT_EQ(reread.out, run.out);
}

} // namespace
