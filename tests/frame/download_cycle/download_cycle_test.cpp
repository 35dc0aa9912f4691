// The download cycle against the loopback server, in each of the shapes
// the modules use: a record area of 720 or 784 bytes with a temporary file
// (sixcast, daycast), a result list with a temporary file (ratefeed) and a
// result list with the body in memory (obsfeed).
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "call_log.h"
#include "download_cycle.h"
#include "ecshttp.h"
#include "loopback_server.h"
#include "os2api.h"
#include "test_host.h"
#include "text.h"

namespace {

using calllog::Call;
using testhost::Fields;
using testhost::Host;

constexpr uint32_t kConnectMs = 2000;
// Besides bounding a hang, this value appears in an expected text: the stall message says "5 s".
constexpr uint32_t kStallMs = 5000; // longer than any pause a case means to survive
constexpr uint32_t kDeadlineMs = 3000; // longer than any case but the drip takes
constexpr uint32_t kStaleCount = 5; // records of an earlier document
constexpr char kRecords[] = "records of an earlier document";
// The whole area is filled with this byte before a test, so a write past the part lent to the
// cycle shows up as a changed byte in TearDown.
constexpr char kGuard = 'G';
constexpr char kAccept[] = "text/plain, text/html, text/xml, application/xml";
constexpr char kAcceptText[] = "text/plain, text/html";

// A shape combines where the body is kept with where an error is put. Info turns it into the
// settings that Run hands to the cycle.
enum class Shape { Area720, Area784, FileList, MemoryList };

struct ShapeInfo {
    const char *name;
    BodyStore store;
    uint32_t areaSize; // 0: errors go to the result list
};

ShapeInfo Info(Shape shape) {
    switch (shape) {
    case Shape::Area720:
        return {"Area720", BodyStore::TemporaryFile, 720};
    case Shape::Area784:
        return {"Area784", BodyStore::TemporaryFile, 784};
    case Shape::FileList:
        return {"FileList", BodyStore::TemporaryFile, 0};
    case Shape::MemoryList:
        return {"MemoryList", BodyStore::Memory, 0};
    }
    // Reached only by a value outside the enumeration; the switch covers all four shapes.
    return {"?", BodyStore::TemporaryFile, 0};
}

// googletest finds this overload by the argument's type and prints the name instead of raw bytes.
// The other PrintTo functions here serve the same end.
void PrintTo(Shape shape, std::ostream *out) { *out << Info(shape).name; }

const Shape kAllShapes[] = {Shape::Area720, Shape::Area784, Shape::FileList, Shape::MemoryList};

// Bytes 1..255 over and over (0 too when withZero): every value a document
// may hold, line ends included, so nothing may be translated on the way.
std::string Pattern(std::size_t n, bool withZero = false) {
    std::string bytes(n, '\0');
    // Without zeros the values run 1 to 255 and start again at index 255. Bodies for the memory
    // shape need this form, because their reader takes the body as a string that ends at the first
    // zero.
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(withZero ? i % 256 : 1 + i % 255);
    return bytes;
}

// Binary mode keeps line ends as they are. A file that cannot be opened gives an empty string, so
// a caller cannot tell a missing file from an empty one.
std::string FileBytes(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Whether this process holds a descriptor on the file.
bool OpenInProcess(const std::string &name) {
    std::error_code error;
    // The links in /proc/self/fd hold resolved absolute paths, so the name has to be resolved in
    // the same way before the two can be compared.
    auto target = std::filesystem::weakly_canonical(name, error);
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        // A separate error variable, so that a descriptor whose link cannot be read is passed over
        // without disturbing the loop's own error state.
        std::error_code linkError;
        auto link = std::filesystem::read_symlink(entry.path(), linkError);
        if (!linkError && link == target)
            return true;
    }
    return false;
}

mode_t CurrentUmask() {
    // The mask can be read with this call only by setting it, so it is zero for a moment and then
    // put back. A file created by another thread in between would get its mode unmasked.
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The module side of the cycle: what prepare and the reader saw.
struct Probe {
    std::string url;
    // What prepare answers: 1 lets the cycle go on, 0 makes it stop before any request.
    uint32_t prepareResult = 1;
    // Must point at the error flag before a run, because ProbePrepare reads through it
    // unconditionally. A test that replaces the probe has to set it again.
    const int32_t *flag = nullptr;

    int prepareCalls = 0;
    uint32_t urlSize = 0;             // size handed to prepare
    bool fileExistedAtPrepare = false;
    // Neither 0 nor 1, so a prepare that never ran cannot pass for one that saw a cleared flag.
    int32_t flagAtPrepare = -1;

    int readCalls = 0;
    std::string body;                 // what the reader found
    std::string readName;             // file variant: the name it was given
    bool fileOpenAtRead = false;
    mode_t fileMode = 0;
};

// Stands in for a module's prepare: it notes the state the cycle has reached by then, puts the
// test's URL into the cycle's buffer and returns the answer the test chose.
uint32_t ProbePrepare(void *instance, char *url, uint32_t size) {
    Probe &probe = *static_cast<Probe *>(instance);
    ++probe.prepareCalls;
    probe.urlSize = size;
    const auto &names = Host::instance().tempNamesGiven;
    // The last name given is the one for this run. For the memory shape no host is passed to the
    // cycle, so the list can be empty and the result is then false.
    probe.fileExistedAtPrepare = !names.empty() && access(names.back().c_str(), F_OK) == 0;
    probe.flagAtPrepare = *probe.flag;
    TextCopy(url, size, probe.url.c_str());
    return probe.prepareResult;
}

// All that a test wants to know of the file is gathered during this call, since the cycle has to
// remove the file before it is done.
void ProbeReadFile(void *instance, char *name) {
    Probe &probe = *static_cast<Probe *>(instance);
    ++probe.readCalls;
    probe.readName = name;
    probe.body = FileBytes(name);
    // FileBytes has closed its own stream by now, so a descriptor found here is one that the cycle
    // left open.
    probe.fileOpenAtRead = OpenInProcess(name);
    struct stat st {};
    // The mask keeps the permission bits and drops the file type, so the value can be compared
    // with 0700 directly.
    if (stat(name, &st) == 0)
        probe.fileMode = st.st_mode & 07777;
}

void ProbeReadMemory(void *instance, char *body) {
    Probe &probe = *static_cast<Probe *>(instance);
    ++probe.readCalls;
    // Copies up to the first zero byte, so a body without its terminator would show up as extra
    // bytes or worse.
    probe.body = body;
}

// Checks what every cycle must keep to, whatever its outcome: at most one
// open; a successful one closed exactly once, as the last call; a failed
// one never closed; the cancel semaphore polled (time-out 0) after every
// wait that goes on, idle or not, and never otherwise; reads of 2048 bytes (fewer only as
// the file nears its limit), or in memory of the room left before the
// last byte.
void ExpectCallProtocol(Shape shape, uint32_t fileLimit) {
    // Zero stands for the default limit, so the expected read sizes are worked out from the limit
    // in force.
    const uint32_t limit = fileLimit != 0 ? fileLimit : kFileLimit;
    const auto &calls = calllog::calls;
    int opens = 0, closes = 0;
    // Bytes stored so far, summed from the logged counts. From it the room that the next read
    // should be offered is worked out.
    uint32_t held = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call &call = calls[i];
        SCOPED_TRACE("call " + std::to_string(i));
        switch (call.kind) {
        case Call::Open:
            ++opens;
            EXPECT_EQ(i, 0u) << "the open comes first";
            if (call.result != HTTP_OK) {
                EXPECT_EQ(calls.size(), 1u) << "nothing follows a failed open";
            }
            break;
        case Call::Wait:
            if (call.result == HTTP_NOTHING_YET || call.result == HTTP_OK) {
                // A fatal assertion leaves only this helper, not the test that called it. Here it
                // keeps the next line from reading past the end of the log.
                ASSERT_LT(i + 1, calls.size());
                EXPECT_EQ(calls[i + 1].kind, Call::Poll) << "every wait that goes on is followed by the cancel poll";
            }
            break;
        case Call::Poll:
            ASSERT_GT(i, 0u);
            EXPECT_TRUE(calls[i - 1].kind == Call::Wait &&
                        (calls[i - 1].result == HTTP_NOTHING_YET || calls[i - 1].result == HTTP_OK))
                << "the cancel poll follows a wait that goes on";
            EXPECT_EQ(call.size, 0u) << "the poll never blocks";
            break;
        case Call::Read:
            if (Info(shape).store == BodyStore::Memory) {
                // The last byte is kept for the terminator: with 3000 bytes held in a buffer of
                // 4096 the read is offered 1095.
                EXPECT_EQ(call.size, kMemoryBufferSize - held - 1);
                // A read with no room could not tell a full buffer from the end of the body, so
                // the cycle has to stop before it asks for one.
                EXPECT_GT(call.size, 0u);
            } else {
                // With a limit of 5000 and 4096 bytes held, the read is offered 904 bytes instead
                // of 2048, so the file cannot grow past its limit.
                EXPECT_EQ(call.size, std::min(kFileBufferSize, limit - held));
                EXPECT_GT(call.size, 0u);
            }
            held += call.count;
            break;
        case Call::Close:
            ++closes;
            ASSERT_FALSE(calls.empty());
            // The open is the first entry, so its logged handle is the one that has to be closed.
            EXPECT_EQ(call.connection, calls[0].connection);
            EXPECT_EQ(i, calls.size() - 1) << "the close comes last";
            break;
        }
    }
    EXPECT_LE(opens, 1);
    // False also for an empty log, as left by a cycle that stopped early; no close is expected
    // then.
    bool opened = !calls.empty() && calls[0].kind == Call::Open && calls[0].result == HTTP_OK;
    EXPECT_EQ(closes, opened ? 1 : 0);
}

// True when the log ends with a poll that saw the post and then the close, with no wait or read
// between them. An open has to come before those two, hence at least three calls.
bool EndedByCancel() {
    const auto &calls = calllog::calls;
    std::size_t n = calls.size();
    return n >= 3 && calls[n - 1].kind == Call::Close && calls[n - 2].kind == Call::Poll &&
           calls[n - 2].result == 1;
}

// Counts the polls that gave this answer: 1 for posted, 0 for not posted.
int PollCount(uint32_t posted) {
    int n = 0;
    for (const Call &call : calllog::calls)
        n += call.kind == Call::Poll && call.result == posted ? 1 : 0;
    return n;
}

// Holds everything one cycle works on: the record area with its guard bytes, the error flag, the
// record count, the result list, the cancel semaphore and the probe. A test sets the members it
// cares about, calls Run and then checks either that an error was stored or that none was. SetUp
// and TearDown frame this with a known start and with checks that hold for every outcome.
class CycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Host::instance().reset();
        calllog::Reset();
        // Set anew for each test, because the times stay in force for later opens and some tests
        // change them.
        HTTPClntSetTimeouts(kConnectMs, kStallMs);
        HTTPClntSetDeadline(kDeadlineMs);
        // The fill has to come before the text, which it would otherwise wipe out.
        std::memset(&area_, kGuard, sizeof area_);
        TextCopy(area_.text, sizeof area_.text, kRecords);
        // A field that has nothing to do with the download. It must still be there afterwards,
        // which shows that the cycle adds to the list and does not clear it.
        results_.set("Keep", "1");
        probe_.flag = &flag_;
    }

    void TearDown() override {
        std::error_code error;
        // Holds for every outcome, so the cycle has to remove its file after an error, a cancel or
        // a dropped body just as after a good read.
        EXPECT_TRUE(std::filesystem::is_empty(Host::instance().tempDir(), error))
            << "a temporary file was left behind";
        // Lists: the area is not the cycle's to touch at all.
        std::size_t from = areaSize_ != 0 ? areaSize_ : sizeof kRecords;
        if (areaSize_ == 0) {
            EXPECT_STREQ(area_.text, kRecords);
        }
        for (std::size_t i = from; i < sizeof area_; ++i)
            ASSERT_EQ(area_.text[i], kGuard) << "written past the record area at " << i;
    }

    // Turns a shape into a complete cycle, runs it and checks the order of its calls. The log must
    // be empty on entry, since the check expects the open at index 0; a test that runs twice calls
    // calllog::Reset in between.
    uint32_t Run(Shape shape, const std::string &url, uint32_t cancelSem) {
        ShapeInfo info = Info(shape);
        areaSize_ = info.areaSize;
        probe_.url = url;
        ErrorArea area{&flag_, area_.text, info.areaSize, &count_};
        DownloadCycle cycle{};
        cycle.store = info.store;
        // The memory shape gets no host services, so a cycle that asked for a temporary file there
        // would fail at once.
        cycle.host = info.store == BodyStore::Memory ? nullptr : Host::instance().services();
        cycle.instance = &probe_;
        cycle.headers = headers_;
        cycle.prepare = ProbePrepare;
        cycle.read = info.store == BodyStore::Memory ? ProbeReadMemory : ProbeReadFile;
        // Exactly one of the two places for an error is given: the area or, on the next line, the
        // result list.
        cycle.area = info.areaSize != 0 ? &area : nullptr;
        cycle.resultList = info.areaSize != 0 ? FIELD_LIST_NONE : results_.handle();
        cycle.fileLimit = fileLimit_;
        cycle.refusal = refusal_;
        uint32_t rc = RunDownloadCycle(cycle, cancelSem);
        ExpectCallProtocol(shape, fileLimit_);
        return rc;
    }
    uint32_t Run(Shape shape, const std::string &url) { return Run(shape, url, cancel_.handle()); }

    std::optional<std::string> ListValue(const char *key) const {
        std::vector<char> value(16 * 1024);
        // Any answer but 0 counts as a missing field, which keeps it apart from a field that is
        // there with an empty value.
        if (HTTPClntReqFldGet(results_.handle(), key, value.data(), static_cast<uint32_t>(value.size())) != 0)
            return std::nullopt;
        return std::string(value.data());
    }

    // No error text stored. In an area the records of the earlier document
    // stop counting once the server was asked (asked: false for a cycle
    // that stopped before), whatever it answered; the probe's reader
    // counts none.
    void ExpectNoErrorStored(Shape shape, bool asked = true) {
        if (Info(shape).areaSize != 0) {
            EXPECT_EQ(flag_, 0);
            EXPECT_EQ(count_, asked ? 0u : kStaleCount);
            EXPECT_STREQ(area_.text, kRecords);
        } else {
            EXPECT_EQ(results_.fields(), (Fields{{"Keep", "1"}}));
        }
    }

    void ExpectErrorStored(Shape shape, const std::string &text) {
        uint32_t size = Info(shape).areaSize;
        if (size != 0) {
            EXPECT_EQ(flag_, 1);
            EXPECT_EQ(count_, 0u) << "no records are left to count";
            // Checked before the comparison, which builds a string from the area and would read on
            // past it if there were no terminator. The assertion leaves this helper in that case.
            ASSERT_NE(std::memchr(area_.text, '\0', size), nullptr) << "the area's text is not terminated";
            EXPECT_EQ(std::string(area_.text), text);
        } else {
            EXPECT_EQ(ListValue("ERROR"), text);
            // The two are "Keep" from SetUp and "ERROR", so a second ERROR field or a lost "Keep"
            // both fail here.
            EXPECT_EQ(results_.fields().size(), 2u) << "one field ERROR beside what was there";
        }
    }

    // The file variant's reader got the host's name, of a closed file
    // created with mode 0700 (less the process's umask).
    void ExpectFileHandedOver() {
        ASSERT_FALSE(Host::instance().tempNamesGiven.empty());
        EXPECT_EQ(probe_.readName, Host::instance().tempNamesGiven.back());
        EXPECT_FALSE(probe_.fileOpenAtRead) << "the file must be closed before the reader runs";
        // The umask of the process running the test is taken into account, so the check does not
        // depend on the environment.
        EXPECT_EQ(probe_.fileMode, 0700 & ~CurrentUmask());
    }

    struct {
        // The larger of the two areas plus 32 bytes, so 32 guard bytes follow an area of 784 and
        // 96 follow one of 720.
        char text[784 + 32]; // the area, then guard bytes
    } area_;
    uint32_t areaSize_ = 0;
    uint32_t fileLimit_ = 0;
    uint32_t (*refusal_)(void *, char *, char *, uint32_t) = nullptr;
    // Starts as set, as if an earlier download had failed, so that a test can see the cycle clear
    // it.
    int32_t flag_ = 1;
    // Starts above zero for the same reason: only a cycle that resets the count brings it to 0.
    uint32_t count_ = kStaleCount;
    testhost::FieldList results_;
    uint32_t headers_ = FIELD_LIST_NONE;
    testhost::EventSem cancel_;
    Probe probe_;
};

// --- The outcomes of a download, in every shape ---

enum class Target { Server, RefusedPort, ZeroPort, FtpScheme };
enum class Cancel { Never, PostedBefore, PostedDuring, InvalidHandle }; // during: kPostAfterMs in

struct Outcome {
    const char *name;
    Target target;
    loopback::Script script;
    Cancel cancel;
    std::optional<std::string> error; // nullopt: the reader runs on body
    std::string body;
};

// The pause comes before the first byte of the response, so a semaphore that is already posted is
// seen while there is still nothing to read.
constexpr int kIdlePauseMs = 500;      // long enough for several idle waits
constexpr int kSilenceMs = 20000;      // cut short when the server goes
constexpr int kPostAfterMs = 300;

// More than one file read of 2048 bytes and less than the 4095 that fit in memory, so the same
// body suits all four shapes and still takes several reads into a file.
const std::string kBody = Pattern(3000);


// Each row runs in all four shapes, so its body and its error text must hold for all of them. The
// trickle sends 3000 steps 5 ms apart, about 15 s in all, while the post comes after 300 ms and
// the deadline is 3 s; only the cancel can end it in time.
std::vector<Outcome> Outcomes() {
    using loopback::Step;
    using loopback::response;
    return {
        {"Body", Target::Server, {Step::send(response(200, "OK", kBody))}, Cancel::Never, std::nullopt, kBody},
        {"EmptyBody", Target::Server, {Step::send(response(200, "OK", ""))}, Cancel::Never, std::nullopt, ""},
        {"NotFound", Target::Server, {Step::send(response(404, "Not Found", "gone"))}, Cancel::Never,
         "HTTP/1.1 404 Not Found", ""},
        {"Refused", Target::RefusedPort, {}, Cancel::Never, "Connection refused", ""},
        {"ClosedMidBody", Target::Server,
         {Step::send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + Pattern(300)), Step::close()},
         Cancel::Never, "Connection lost", ""},
        // A byte every 50 ms for 20 s: never a stall, but past the deadline.
        {"DripPastTheDeadline", Target::Server,
         loopback::drip("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 400, 50), Cancel::Never,
         "the download took longer than 3 s", ""},
        {"NotHttp", Target::Server, {Step::send("this is no answer\r\n\r\n")}, Cancel::Never, "Invalid response",
         ""},
        // A failed open has its own text, also for codes the table knows.
        {"OpenBadPort", Target::ZeroPort, {}, Cancel::Never, "HTTPClntOpen(), rc=4", ""},
        {"OpenBadScheme", Target::FtpScheme, {}, Cancel::Never, "HTTPClntOpen(), rc=2", ""},
        {"CancelPostedBefore", Target::Server,
         {Step::pause(kIdlePauseMs), Step::send(response(200, "OK", kBody))}, Cancel::PostedBefore,
         "Internal data error", ""},
        {"CancelDuringSilence", Target::Server, {Step::pause(kSilenceMs)}, Cancel::PostedDuring,
         "Internal data error", ""},
        // A byte every 5 ms: no wait is ever idle, and the deadline is far
        // behind the post. Fewer bytes than the memory buffer holds.
        {"CancelWhileTrickling", Target::Server,
         loopback::drip("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 3000, 5),
         Cancel::PostedDuring, "Internal data error", ""},
        {"InvalidCancelHandle", Target::Server,
         {Step::pause(kIdlePauseMs), Step::send(response(200, "OK", kBody))}, Cancel::InvalidHandle, std::nullopt,
         kBody},
    };
}

void PrintTo(const Outcome &outcome, std::ostream *out) { *out << outcome.name; }

class OutcomeTest : public CycleTest, public ::testing::WithParamInterface<std::tuple<Outcome, Shape>> {};

// Runs one outcome in one shape and checks that it ends in exactly one way: the reader runs once
// on the whole body and no error is stored, or an error is stored and the reader does not run.
TEST_P(OutcomeTest, OneResultOrError) {
    const auto &[outcome, shape] = GetParam();
    // Held outside the switch so that the server lives until the checks are done. For the other
    // targets it stays empty.
    std::unique_ptr<loopback::Server> server;
    std::string url;
    switch (outcome.target) {
    case Target::Server:
        server = std::make_unique<loopback::Server>(outcome.script);
        url = server->url("/doc.xml");
        break;
    case Target::RefusedPort:
        url = "http://127.0.0.1:" + std::to_string(loopback::unusedPort()) + "/doc.xml";
        break;
    case Target::ZeroPort:
        url = "http://127.0.0.1:0/doc.xml";
        break;
    case Target::FtpScheme:
        url = "ftp://127.0.0.1/doc.xml";
        break;
    }

    uint32_t sem = cancel_.handle();
    std::thread poster;
    std::chrono::steady_clock::time_point postedAt;
    if (outcome.cancel == Cancel::PostedBefore)
        cancel_.post();
    if (outcome.cancel == Cancel::PostedDuring)
        poster = std::thread([this, &postedAt] {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPostAfterMs));
            // Taken before the post, so the measured time can only be too long, not too short. The
            // test reads it after the join, which makes the access from two threads sound.
            postedAt = std::chrono::steady_clock::now();
            cancel_.post();
        });
    if (outcome.cancel == Cancel::InvalidHandle) {
        // Created as already posted and then closed. If the stale handle still answered, the poll
        // would return 1 and end the cycle as cancelled, whereas this case expects the body.
        ASSERT_EQ(DosCreateEventSem(nullptr, &sem, 0, 1), 0u);
        ASSERT_EQ(DosCloseEventSem(sem), 0u); // a stale handle: its wait fails
    }

    uint32_t rc = Run(shape, url, sem);
    // Taken before the join, so that waiting for the poster thread does not count as time the
    // cycle needed.
    auto endedAt = std::chrono::steady_clock::now();
    if (poster.joinable()) {
        poster.join();
        EXPECT_LT(endedAt - postedAt, std::chrono::seconds(1)) << "a cancel ends the next pass of the loop";
    }

    // The result is 1 for a stored error as well as for a body. Only cycles that stop without an
    // error return 0.
    EXPECT_EQ(rc, 1u);
    EXPECT_EQ(probe_.prepareCalls, 1);
    // The URL is prepared in the same size of buffer that the store uses for the body, so a module
    // has less room for it in the file shapes.
    EXPECT_EQ(probe_.urlSize, Info(shape).store == BodyStore::Memory ? kMemoryBufferSize : kFileBufferSize);
    if (Info(shape).store == BodyStore::TemporaryFile) {
        // The order matters to the caller: a file that cannot be made ends the cycle before
        // prepare has run.
        EXPECT_TRUE(probe_.fileExistedAtPrepare) << "the file is created before the request is prepared";
    }
    if (Info(shape).areaSize != 0) {
        EXPECT_EQ(probe_.flagAtPrepare, 0) << "the error flag is cleared first";
    }

    if (outcome.error) {
        EXPECT_EQ(probe_.readCalls, 0) << "the reader runs only on status 200";
        ExpectErrorStored(shape, *outcome.error);
    } else {
        // Fatal, because the body and the file's details below mean nothing if the reader did not
        // run.
        ASSERT_EQ(probe_.readCalls, 1);
        EXPECT_EQ(probe_.body, outcome.body);
        ExpectNoErrorStored(shape);
        if (Info(shape).store == BodyStore::TemporaryFile)
            ExpectFileHandedOver();
    }
    if (outcome.cancel == Cancel::PostedBefore || outcome.cancel == Cancel::PostedDuring) {
        EXPECT_TRUE(EndedByCancel()) << "the loop must end at the poll that saw the post";
    }
    if (outcome.cancel == Cancel::InvalidHandle) {
        // With a pause of 500 ms before the response the cycle passes the poll several times.
        // Without such polls the bad handle would never have been tried.
        EXPECT_GT(PollCount(0), 0) << "the case needs idle waits to mean anything";
        EXPECT_EQ(PollCount(1), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cycle, OutcomeTest, ::testing::Combine(::testing::ValuesIn(Outcomes()),
                                                                ::testing::ValuesIn(kAllShapes)),
                         [](const auto &info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the case and the shape are joined with an underscore.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    Info(std::get<1>(info.param)).name;
                         });

// --- A status line cut to the room of its destination ---

struct StatusLineCase {
    Shape shape;
    std::size_t lineLength; // "HTTP/1.1 404 " and the reason phrase
    // Characters expected at the destination, one less than its size to leave room for the
    // terminator: 719 of 720, 783 of 784, 2047 of 2048 and 4095 of 4096.
    std::size_t stored;
};

void PrintTo(const StatusLineCase &c, std::ostream *out) {
    *out << Info(c.shape).name << ", line of " << c.lineLength;
}

class StatusLineTest : public CycleTest, public ::testing::WithParamInterface<StatusLineCase> {};

TEST_P(StatusLineTest, CutToItsDestination) {
    const StatusLineCase &c = GetParam();
    // These are 13 characters, so a line of 719 gets 706 letters. They run through the alphabet,
    // so a text that lost its middle instead of its end would not match.
    std::string line = "HTTP/1.1 404 ";
    for (std::size_t i = 0; line.size() < c.lineLength; ++i)
        line += static_cast<char>('a' + i % 26);
    loopback::Server server({loopback::Step::send(line + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")});

    EXPECT_EQ(Run(c.shape, server.url("/doc.xml")), 1u);

    EXPECT_EQ(probe_.readCalls, 0);
    // The first case has a line that just fits and is stored whole; substr then returns the full
    // line.
    ExpectErrorStored(c.shape, line.substr(0, c.stored));
}

INSTANTIATE_TEST_SUITE_P(Cycle, StatusLineTest,
                         ::testing::Values(StatusLineCase{Shape::Area720, 719, 719},
                                           StatusLineCase{Shape::Area720, 720, 719},
                                           StatusLineCase{Shape::Area720, 1000, 719},
                                           StatusLineCase{Shape::Area784, 783, 783},
                                           StatusLineCase{Shape::Area784, 1000, 783},
                                           StatusLineCase{Shape::FileList, 3000, 2047},
                                           StatusLineCase{Shape::MemoryList, 5000, 4095}),
                         [](const auto &info) {
                             return std::string(Info(info.param.shape).name) + "_" +
                                    std::to_string(info.param.lineLength);
                         });

// --- The limits of the memory buffer and of the file ---

struct LimitCase {
    Shape shape;
    uint32_t fileLimit; // 0: the default
    std::size_t bodySize;
    bool readWhole; // else: no reader and no error, as for a full buffer
};

void PrintTo(const LimitCase &c, std::ostream *out) {
    *out << Info(c.shape).name << ", limit " << c.fileLimit << ", body of " << c.bodySize;
}

class LimitTest : public CycleTest, public ::testing::WithParamInterface<LimitCase> {};

// A body over the limit is dropped as a whole: the reader is not called, no error is stored and
// the result is still 1. A body of exactly the limit is read.
TEST_P(LimitTest, FitsOrIsDropped) {
    const LimitCase &c = GetParam();
    std::string body = Pattern(c.bodySize);
    loopback::Server server({loopback::Step::send(loopback::response(200, "OK", body))});
    fileLimit_ = c.fileLimit;

    EXPECT_EQ(Run(c.shape, server.url("/doc")), 1u);

    if (c.readWhole) {
        ASSERT_EQ(probe_.readCalls, 1);
        // Compared outside the macro, so that a failure does not print two bodies of up to a
        // megabyte.
        EXPECT_TRUE(probe_.body == body) << "the document differs";
    } else {
        EXPECT_EQ(probe_.readCalls, 0);
    }
    ExpectNoErrorStored(c.shape);
}

// The sizes lie on both sides of each edge: 4095 and 4096 in memory, 5000 and 5001 with a set
// limit, and the default limit with one byte more. The much larger bodies show that the rest need
// not be received.
INSTANTIATE_TEST_SUITE_P(Cycle, LimitTest,
                         ::testing::Values(LimitCase{Shape::MemoryList, 0, 4095, true},
                                           LimitCase{Shape::MemoryList, 0, 4096, false},
                                           LimitCase{Shape::MemoryList, 0, 100000, false},
                                           LimitCase{Shape::FileList, 5000, 5000, true},
                                           LimitCase{Shape::FileList, 5000, 5001, false},
                                           LimitCase{Shape::Area720, 5000, 1000000, false},
                                           LimitCase{Shape::Area784, 0, kFileLimit, true},
                                           LimitCase{Shape::FileList, 0, kFileLimit + 1, false}),
                         [](const auto &info) {
                             const LimitCase &c = info.param;
                             // The memory shape has no file limit, so its names leave that part
                             // out.
                             std::string limit = Info(c.shape).store == BodyStore::Memory ? ""
                                                 : c.fileLimit == 0 ? "_DefaultLimit"
                                                                    : "_Limit" + std::to_string(c.fileLimit);
                             return std::string(Info(c.shape).name) + limit + "_Body" + std::to_string(c.bodySize);
                         });

// --- The file variant ---

TEST_F(CycleTest, LargeBodyReachesTheFileUnchanged) {
    // With zeros included, which only the file shapes can carry. 200000 bytes take at least 98
    // reads of 2048, so a lost, doubled or swapped write would be likely to show.
    std::string body = Pattern(200000, true);
    loopback::Server server({loopback::Step::send(loopback::response(200, "OK", body))});

    EXPECT_EQ(Run(Shape::FileList, server.url("/doc.xml")), 1u);

    ASSERT_EQ(probe_.readCalls, 1);
    EXPECT_EQ(probe_.body, body);
    ExpectNoErrorStored(Shape::FileList);
}

TEST_F(CycleTest, ExistingFileIsTruncated) {
    std::string name = Host::instance().tempDir() + "/existing.tmp";
    // Longer than the 8 bytes of the new body. If the file were opened without truncation, the
    // reader would find "<short/>" followed by 4992 old bytes.
    std::ofstream(name, std::ios::binary) << std::string(5000, 'x');
    Host::instance().tempNameOverride = name;
    loopback::Server server({loopback::Step::send(loopback::response(200, "OK", "<short/>"))});

    EXPECT_EQ(Run(Shape::Area720, server.url("/doc.xml")), 1u);

    ASSERT_EQ(probe_.readCalls, 1);
    EXPECT_EQ(probe_.body, "<short/>");
}

// --- A temporary file that cannot take the body ---

enum class FileFault { FullDevice, SizeLimit };

// Writes to the temporary file fail as the fault says while it lives: the
// host's name is a link to /dev/full (every write: no space), or the
// process may write no file beyond 64 KiB (SIGXFSZ ignored, so the write
// fails instead).
class FileFaultScope {
  public:
    explicit FileFaultScope(FileFault fault) : fault_(fault) {
        Host &host = Host::instance();
        if (fault_ == FileFault::FullDevice) {
            link_ = host.tempDir() + "/full.tmp";
            // The cycle opens the link like any other name, and the writes land on the device.
            // Removing the temporary file removes just the link.
            ok_ = symlink("/dev/full", link_.c_str()) == 0;
            host.tempNameOverride = link_;
            return;
        }
        // By default this signal ends the process. When it is ignored, the write returns an error
        // instead, which becomes the text "File too large".
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        ok_ = getrlimit(RLIMIT_FSIZE, &previous_) == 0;
        rlimit limit = previous_;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without privileges.
        limit.rlim_cur = kSizeLimit;
        ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit goes back before the signal handler. In the other order a write in between could
    // still hit the limit and end the process.
    ~FileFaultScope() {
        if (fault_ == FileFault::FullDevice) {
            unlink(link_.c_str()); // normally gone with the temporary file
            return;
        }
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousHandler_);
    }
    // A copy would undo the same fault twice, and the second time perhaps in the middle of another
    // scope.
    FileFaultScope(const FileFaultScope &) = delete;
    FileFaultScope &operator=(const FileFaultScope &) = delete;
    bool ok() const { return ok_; }

    // The limit holds for every file the process writes, not just the temporary one, so a scope
    // should cover the run and no more.
    static constexpr rlim_t kSizeLimit = 64 * 1024;

  private:
    FileFault fault_;
    bool ok_ = false;
    std::string link_;
    rlimit previous_{};
    sighandler_t previousHandler_ = SIG_DFL;
};

struct FileFaultCase {
    const char *name;
    FileFault fault;
    std::size_t bodySize; // below 32 KiB the failure shows when the file is closed
    const char *error;
};

const FileFaultCase kFileFaults[] = {
    {"FullDeviceAtClose", FileFault::FullDevice, 3000, "cannot write the temporary file: No space left on device"},
    {"FullDeviceMidBody", FileFault::FullDevice, 300000, "cannot write the temporary file: No space left on device"},
    {"SizeLimit", FileFault::SizeLimit, 300000, "cannot write the temporary file: File too large"},
};

// Covers both moments at which a write can fail: during the body, and at the close when a small
// body was still held in the stream's buffer. In both the text names the cause and the reader
// stays out.
TEST_F(CycleTest, AFileThatCannotTakeTheBodyIsNamedAndNeverRead) {
    for (const FileFaultCase &c : kFileFaults) {
        for (Shape shape : {Shape::Area720, Shape::FileList}) {
            SCOPED_TRACE(std::string(c.name) + " " + Info(shape).name);
            // The cases share one fixture object, so what SetUp does once per test is done here by
            // hand for each round.
            Host::instance().reset();
            calllog::Reset();
            flag_ = 1;
            count_ = kStaleCount;
            std::memset(&area_, kGuard, sizeof area_);
            TextCopy(area_.text, sizeof area_.text, kRecords);
            probe_ = Probe{};
            // The fresh probe has lost its pointer to the flag, which ProbePrepare needs.
            probe_.flag = &flag_;
            loopback::Server server({loopback::Step::send(loopback::response(200, "OK", Pattern(c.bodySize)))});
            {
                // Lives only for the run, so the checks and the output of the test itself are not
                // subject to the fault.
                FileFaultScope fault(c.fault);
                ASSERT_TRUE(fault.ok()) << "the fault could not be set up";
                EXPECT_EQ(Run(shape, server.url("/doc.xml")), 1u);
            }
            EXPECT_EQ(probe_.readCalls, 0) << "a partial file must not be read";
            ExpectErrorStored(shape, c.error);
            HTTPClntReqFldClear(results_.handle()); // as SetUp left it, for the next case
            results_.set("Keep", "1");
        }
    }
}

// A cancel semaphore closed while the cycle sleeps on its descriptor wakes
// it once; the cycle then waits in short units as without one, never
// spinning on a descriptor it no longer owns, and ends at the stall.
TEST_F(CycleTest, ASemaphoreClosedDuringTheWaitIsNoLongerPolled) {
    // Shorter than usual so the test ends quickly. The semaphore is closed after 100 ms, which
    // leaves 0.4 s in which a spin could show.
    HTTPClntSetTimeouts(kConnectMs, 500);
    loopback::Server server({loopback::Step::pause(kSilenceMs)});
    HEV semaphore = 0;
    // Created as not posted, so the cycle cannot end by a cancel and only the stall remains.
    ASSERT_EQ(DosCreateEventSem(nullptr, &semaphore, 0, 0), NO_ERROR);
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        DosCloseEventSem(semaphore);
    });
    auto cpu = [] {
        timespec now{};
        // This clock counts the CPU time of the calling thread alone, which is the one that runs
        // the cycle. The closer thread and the server do not add to it.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    auto before = cpu();
    EXPECT_EQ(Run(Shape::MemoryList, server.url("/doc"), semaphore), 1u);
    auto used = cpu() - before;
    closer.join();
    ExpectErrorStored(Shape::MemoryList, "no byte from the server for 0.5 s");
    // A spin for the 0.4 s left would cost about that much CPU.
    EXPECT_LT(used, std::chrono::milliseconds(150)) << "the wait spun";
}

// A refusal whose page does not fit (a proxy's or a captive portal's 503)
// still shows the status line, not an empty result.
TEST_F(CycleTest, RefusalPastTheLimitKeepsItsStatusLine) {
    // The area shape has to come last. TearDown judges by the last shape, and after a list it
    // would expect the old records in the area, which this loop does not put back once an error
    // text has replaced them.
    for (Shape shape : {Shape::MemoryList, Shape::FileList, Shape::Area720}) {
        SCOPED_TRACE(Info(shape).name);
        calllog::Reset();
        loopback::Server server(
            {loopback::Step::send(loopback::response(503, "Service Unavailable", Pattern(70 * 1024)))});
        fileLimit_ = 5000;
        EXPECT_EQ(Run(shape, server.url("/doc")), 1u);
        EXPECT_EQ(probe_.readCalls, 0);
        ExpectErrorStored(shape, "HTTP/1.1 503 Service Unavailable");
        flag_ = 1;
        count_ = kStaleCount;
        HTTPClntReqFldClear(results_.handle());
        results_.set("Keep", "1");
    }
}

// --- Cycles that stop before asking the server ---

enum class Stop { NoTempName, NoUrl };

const char *StopName(Stop stop) {
    switch (stop) {
    case Stop::NoTempName:
        return "NoTempName";
    case Stop::NoUrl:
        return "NoUrl";
    }
    return "?";
}

struct StopCase {
    Shape shape;
    Stop stop;
};

void PrintTo(const StopCase &c, std::ostream *out) { *out << StopName(c.stop) << ", " << Info(c.shape).name; }

class StopTest : public CycleTest, public ::testing::WithParamInterface<StopCase> {};

// Result 0 means that nothing was asked and nothing is reported. The stale record count stays at
// 5, unlike after a request, where it becomes 0.
TEST_P(StopTest, ReturnsZero) {
    const StopCase &c = GetParam();
    loopback::Server server({loopback::Step::send(loopback::response(200, "OK", kBody))});
    if (c.stop == Stop::NoTempName)
        Host::instance().giveTempNames = false;
    if (c.stop == Stop::NoUrl)
        probe_.prepareResult = 0;

    EXPECT_EQ(Run(c.shape, server.url("/doc.xml")), 0u);

    // The name is asked for before prepare runs, so without a name prepare is not called at all.
    EXPECT_EQ(probe_.prepareCalls, c.stop == Stop::NoUrl ? 1 : 0);
    EXPECT_EQ(probe_.readCalls, 0);
    EXPECT_TRUE(calllog::calls.empty()) << "no request may be opened";
    EXPECT_EQ(server.connections(), 0);
    ExpectNoErrorStored(c.shape, false);
}

// The memory shape takes no temporary name, so it appears only with NoUrl.
INSTANTIATE_TEST_SUITE_P(Cycle, StopTest,
                         ::testing::Values(StopCase{Shape::Area720, Stop::NoTempName},
                                           StopCase{Shape::FileList, Stop::NoTempName},
                                           StopCase{Shape::Area784, Stop::NoUrl},
                                           StopCase{Shape::FileList, Stop::NoUrl},
                                           StopCase{Shape::MemoryList, Stop::NoUrl}),
                         [](const auto &info) {
                             return std::string(StopName(info.param.stop)) + "_" + Info(info.param.shape).name;
                         });

// --- A temporary file that cannot be made ---

// The descriptor limit lowered so that the next open fails, for the life
// of the object.
class NoDescriptorLeft {
  public:
    NoDescriptorLeft() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        // dup returns the lowest free number. If 0 to 6 are in use it is 7, and a soft limit of 7
        // allows only the numbers 0 to 6, so the next open fails with "Too many open files".
        // Descriptor 0 must be open for this to work.
        int lowestFree = dup(0);
        close(lowestFree);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    // Only the soft limit was lowered, so it can be raised again. Until then nothing in the
    // process can open a descriptor, which is why the server is created before the object.
    ~NoDescriptorLeft() { setrlimit(RLIMIT_NOFILE, &saved_); }
    NoDescriptorLeft(const NoDescriptorLeft &) = delete;
    NoDescriptorLeft &operator=(const NoDescriptorLeft &) = delete;

  private:
    rlimit saved_{};
};

enum class NoFile { MissingFolder, NoDescriptor };

struct NoFileCase {
    Shape shape;
    NoFile cause;
    const char *error;
};

void PrintTo(const NoFileCase &c, std::ostream *out) { *out << c.error << ", " << Info(c.shape).name; }

class NoFileTest : public CycleTest, public ::testing::WithParamInterface<NoFileCase> {};

// Like a network failure it is an error with its reason and a result of
// 1, so the host shows why and tries again; the server is not asked.
TEST_P(NoFileTest, IsANamedFailure) {
    const NoFileCase &c = GetParam();
    loopback::Server server({loopback::Step::send(loopback::response(200, "OK", kBody))});
    uint32_t rc = 0;
    if (c.cause == NoFile::MissingFolder) {
        // The folder "missing" is never created, so the open fails for lack of a parent folder.
        Host::instance().tempNameOverride = Host::instance().tempDir() + "/missing/doc.tmp";
        rc = Run(c.shape, server.url("/doc.xml"));
    } else {
        // Ends with this branch, so the checks below run with the old limit again.
        NoDescriptorLeft limit;
        rc = Run(c.shape, server.url("/doc.xml"));
    }

    EXPECT_EQ(rc, 1u);
    // The file comes first, so a failure to create it ends the cycle before the module is asked
    // for a URL.
    EXPECT_EQ(probe_.prepareCalls, 0);
    EXPECT_EQ(probe_.readCalls, 0);
    EXPECT_TRUE(calllog::calls.empty()) << "no request may be opened";
    EXPECT_EQ(server.connections(), 0);
    ExpectErrorStored(c.shape, std::string("cannot create the temporary file: ") + c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cycle, NoFileTest,
    ::testing::Values(NoFileCase{Shape::Area784, NoFile::MissingFolder, "No such file or directory"},
                      NoFileCase{Shape::FileList, NoFile::MissingFolder, "No such file or directory"},
                      NoFileCase{Shape::Area720, NoFile::NoDescriptor, "Too many open files"},
                      NoFileCase{Shape::FileList, NoFile::NoDescriptor, "Too many open files"}),
    [](const auto &info) {
        return std::string(info.param.cause == NoFile::MissingFolder ? "MissingFolder" : "NoDescriptor") + "_" +
               Info(info.param.shape).name;
    });

// --- Codes that end the loop from the wait and from the read ---

struct InjectedCase {
    const char *name;
    bool fromRead; // else from the wait
    // Returned once in place of the real answer, by the first wait or the first read of the run.
    uint32_t code;
    const char *text;
};

void PrintTo(const InjectedCase &c, std::ostream *out) { *out << c.name; }

class InjectedCodeTest : public CycleTest, public ::testing::WithParamInterface<InjectedCase> {};

// The server offers a good body, so nothing but the injected code can end the loop. The close is
// still expected, as Run checks the order of calls here too.
TEST_P(InjectedCodeTest, EndsTheLoopWithItsText) {
    const InjectedCase &c = GetParam();
    loopback::Server server({loopback::Step::send(loopback::response(200, "OK", kBody))});
    (c.fromRead ? calllog::injectRead : calllog::injectWait) = c.code;

    EXPECT_EQ(Run(Shape::Area720, server.url("/doc.xml")), 1u);

    EXPECT_EQ(probe_.readCalls, 0);
    ExpectErrorStored(Shape::Area720, c.text);
}

// The texts for 17 and 18 carry the times set in SetUp, 5000 ms and 3000 ms, so a change of those
// constants changes these rows.
INSTANTIATE_TEST_SUITE_P(Cycle, InjectedCodeTest,
                         ::testing::Values(InjectedCase{"Wait5", false, 5, "Internal data error"},
                                           InjectedCase{"Wait16", false, 16, "Connection time out"},
                                           InjectedCase{"Wait17", false, 17, "no byte from the server for 5 s"},
                                           InjectedCase{"Wait18", false, 18, "the download took longer than 3 s"},
                                           InjectedCase{"Read15", true, 15, "Internal data error"},
                                           InjectedCase{"Read3", true, 3, "Invalid address"}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Request headers and the error field ---

// The request's header lines named User-Agent, Accept or Connection.
std::vector<std::string> CycleHeaders(const std::string &head) {
    std::vector<std::string> found;
    std::istringstream lines(head);
    std::string line;
    while (std::getline(lines, line)) {
        // getline takes off the line feed and leaves the carriage return of the HTTP line end.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line without a colon is taken whole, which matches none of the names below. Names are
        // compared in lower case, as HTTP ignores their case, while the line is kept as it was
        // sent.
        std::string name = line.substr(0, line.find(':'));
        for (char &ch : name)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (name == "user-agent" || name == "accept" || name == "connection")
            found.push_back(line);
    }
    return found;
}

class ShapeTest : public CycleTest, public ::testing::WithParamInterface<Shape> {};

// FIELD_LIST_NONE stands for a header list that could not be made. The download goes on without
// it, and the request must then carry none of the three headers, not even a default one.
TEST_P(ShapeTest, FailedHeaderListSendsNoneOfTheHeaders) {
    loopback::Server server({loopback::Step::send(loopback::response(200, "OK", "<doc/>"))});
    headers_ = FIELD_LIST_NONE;

    EXPECT_EQ(Run(GetParam(), server.url("/doc.xml")), 1u);

    EXPECT_EQ(probe_.readCalls, 1) << "the download runs without headers";
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(CycleHeaders(server.requests()[0]), std::vector<std::string>{});
}

TEST_P(ShapeTest, HeaderListIsSentAsItStands) {
    Shape shape = GetParam();
    const char *accept = Info(shape).store == BodyStore::Memory ? kAcceptText : kAccept;
    // The cycle is given only the handle, so the list has to outlive the run.
    testhost::FieldList headers;
    headers.set("User-Agent", "eComStation");
    headers.set("Accept", accept);
    headers.set("Connection", "close");
    headers_ = headers.handle();
    loopback::Server server({loopback::Step::send(loopback::response(200, "OK", "<doc/>"))});

    EXPECT_EQ(Run(shape, server.url("/doc.xml")), 1u);

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(CycleHeaders(server.requests()[0]),
              (std::vector<std::string>{"User-Agent: eComStation", std::string("Accept: ") + accept,
                                        "Connection: close"}));
    // Searching backwards from position 0 can match only at the start, so 0 means that the request
    // begins with this text.
    EXPECT_EQ(server.requests()[0].rfind("GET /doc.xml ", 0), 0u);
}

// A service that explains a refusal with a body starting "because ".
uint32_t ExplainRefusal(void *, char *body, char *text, uint32_t size) {
    // The body argument is a file name in the file shapes and the text itself in the memory shape.
    // The test tells them apart by asking whether such a file exists.
    std::string content = access(body, F_OK) == 0 ? FileBytes(body) : std::string(body);
    if (content.rfind("because ", 0) != 0)
        return 0;
    TextCopy(text, size, content.c_str());
    return 1;
}

TEST_P(ShapeTest, ARefusalsExplanationReplacesTheStatusLine) {
    refusal_ = ExplainRefusal;
    loopback::Server server({loopback::Step::send(loopback::response(400, "Bad Request", "because it is late"))});
    EXPECT_EQ(Run(GetParam(), server.url("/doc.xml")), 1u);
    EXPECT_EQ(probe_.readCalls, 0);
    ExpectErrorStored(GetParam(), "because it is late");
}

TEST_P(ShapeTest, ARefusalWithoutExplanationKeepsTheStatusLine) {
    refusal_ = ExplainRefusal;
    loopback::Server server({loopback::Step::send(loopback::response(400, "Bad Request", "<html>no</html>"))});
    EXPECT_EQ(Run(GetParam(), server.url("/doc.xml")), 1u);
    ExpectErrorStored(GetParam(), "HTTP/1.1 400 Bad Request");
}

// These two shapes cover both body stores and both places for an error.
INSTANTIATE_TEST_SUITE_P(Cycle, ShapeTest, ::testing::Values(Shape::Area720, Shape::MemoryList),
                         [](const auto &info) { return std::string(Info(info.param).name); });

class ListShapeTest : public CycleTest, public ::testing::WithParamInterface<Shape> {};

// "ERROR" is set in replace mode: a later failure leaves one field.
TEST_P(ListShapeTest, LaterErrorReplacesTheField) {
    loopback::Server server({loopback::Step::send(loopback::response(404, "Not Found", ""))});
    ASSERT_EQ(Run(GetParam(), server.url("/doc.xml")), 1u);
    ExpectErrorStored(GetParam(), "HTTP/1.1 404 Not Found");

    // The second run needs an empty log, as its open has to be the first call in it.
    calllog::Reset();
    std::string refused = "http://127.0.0.1:" + std::to_string(loopback::unusedPort()) + "/doc.xml";
    ASSERT_EQ(Run(GetParam(), refused), 1u);
    // The check also counts the fields: still two, so the second error took the place of the
    // first.
    ExpectErrorStored(GetParam(), "Connection refused");
}

INSTANTIATE_TEST_SUITE_P(Cycle, ListShapeTest, ::testing::Values(Shape::FileList, Shape::MemoryList),
                         [](const auto &info) { return std::string(Info(info.param).name); });

// --- The texts of the codes ---

TEST(DownloadErrorText, EveryCodeHasItsText) {
    struct Case {
        uint32_t code;
        const char *text;
    };
    // The stall and the deadline name their times, as set for later opens.
    HTTPClntSetTimeouts(kConnectMs, 60000);
    // A quarter of a second is shown as 0.3 s, rounded to one decimal. A whole number of seconds
    // is written without decimals, as in "60 s".
    HTTPClntSetDeadline(250);
    const Case cases[] = {
        {1, "Not enought memory"},      {2, "Invalid address"},     {3, "Invalid address"},
        {4, "Invalid address"},         {5, "Internal data error"}, {6, "Host not found"},
        {7, "Socket error"},            {8, "Connection refused"},  {9, "Network unreach"},
        {10, "No buffer space avaible"}, {11, "Connection error"},   {12, "Connection lost"},
        {13, "Invalid response"},       {15, "Internal data error"}, {16, "Connection time out"},
        {17, "no byte from the server for 60 s"}, {18, "the download took longer than 0.3 s"},
        {19, "Too many open files"},    {20, "Internal data error"},  {21, "Internal data error"},
        {22, "Internal data error"},    {23, "Internal data error"}, {1000, "Internal data error"},
        {0xFFFFFFFFu, "Internal data error"},
    };
    // The texts with a time in them need somewhere to be put together. The longest one expected
    // here has 36 characters and fits with its terminator.
    char buffer[64];
    for (const Case &c : cases)
        EXPECT_STREQ(DownloadErrorText(c.code, buffer, sizeof buffer), c.text) << "code " << c.code;
    // The text follows the deadline set last, so the same code now gives 1.5 s.
    HTTPClntSetDeadline(1500);
    EXPECT_STREQ(DownloadErrorText(18, buffer, sizeof buffer), "the download took longer than 1.5 s");
    // This test has no fixture to set the times, so it puts the usual values back for whatever
    // runs after it.
    HTTPClntSetTimeouts(kConnectMs, kStallMs);
    HTTPClntSetDeadline(kDeadlineMs);
}

} // namespace
