// The download cycle: one GET through ecshttp, the body streamed into the
// host's temporary file or collected in memory, the module's reader on
// status 200 and exactly one error text for every other outcome.
#include "download_cycle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ecshttp.h"
#include "syslayer.h"
#include "text.h"

namespace {

constexpr uint32_t kOpenFlags = 33;  // what every module passes to HTTPClntOpen
constexpr uint32_t kWaitUnits = 1;   // one short wait per round of the loop
constexpr uint32_t kWokenWaitUnits = 360000; // an hour: the stall, the deadline or a post ends it first
constexpr uint32_t kCancelPoll = 0;  // SysEventWait time-out: look, never block
constexpr uint32_t kStatusOk = 200;
constexpr mode_t kFileMode = 0700;   // owner read, write and execute
constexpr std::size_t kFileStreamBuffer = 32 * 1024; // the stream writes this much at a time
constexpr const char *kErrorKey = "ERROR";

// An error text stored in the record area overwrites the records, so the
// count of records there goes with them.
void MarkAreaError(const ErrorArea &area) {
    if (area.flag != nullptr)
        *area.flag = 1;
    if (area.recordCount != nullptr)
        *area.recordCount = 0;
}

void StoreErrorText(const DownloadCycle &cycle, const char *text) {
    if (cycle.area != nullptr) {
        StoreAreaError(*cycle.area, text);
    } else {
        HTTPClntReqFldSet(cycle.resultList, kErrorKey, text, FIELD_SET_REPLACE);
    }
}

// The text of a failed open; lists get it formatted in the cycle's buffer.
void StoreOpenFailure(const DownloadCycle &cycle, uint32_t rc, char *buffer, uint32_t size) {
    if (cycle.area != nullptr) {
        TextFormat(cycle.area->text, cycle.area->size, "HTTPClntOpen(), rc=%u", rc);
        MarkAreaError(*cycle.area);
    } else {
        TextFormat(buffer, size, "HTTPClntOpen(), rc=%u", rc);
        HTTPClntReqFldSet(cycle.resultList, kErrorKey, buffer, FIELD_SET_REPLACE);
    }
}

// The status line goes straight into the record area (cut to its room), or
// through the cycle's buffer (cut to the buffer) into "ERROR".
void StoreStatusLine(const DownloadCycle &cycle, uint32_t connection, char *buffer, uint32_t size) {
    if (cycle.area != nullptr) {
        if (cycle.area->size > 0)
            cycle.area->text[0] = '\0';
        HTTPClntGetStatusLine(connection, cycle.area->text, cycle.area->size);
        MarkAreaError(*cycle.area);
    } else {
        buffer[0] = '\0';
        HTTPClntGetStatusLine(connection, buffer, size);
        HTTPClntReqFldSet(cycle.resultList, kErrorKey, buffer, FIELD_SET_REPLACE);
    }
}

// The system's English description of an error number, never translated,
// like every other error text of the cycle.
const char *ErrorDescription(int error) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    const char *text = strerrordesc_np(error);
    return text != nullptr ? text : "Unknown error";
#else
    return std::strerror(error);
#endif
}

// The body in the temporary file: every chunk of up to 2048 bytes goes
// through the one buffer into a buffered stream, which hands the same
// bytes to the system in fewer writes. No room is left once the file has
// reached its limit. A write that fails or falls short stops the transfer:
// a partial file is never read as the whole document.
class FileBody {
  public:
    FileBody(std::FILE *file, char *buffer, uint32_t limit) : file_(file), buffer_(buffer), left_(limit) {}
    ~FileBody() { close(); }
    FileBody(const FileBody &) = delete;
    FileBody &operator=(const FileBody &) = delete;

    uint32_t room() const { return left_ < kFileBufferSize ? left_ : kFileBufferSize; }
    char *next() const { return buffer_; }
    [[nodiscard]] bool keep(uint32_t count) {
        errno = 0;
        if (std::fwrite(buffer_, 1, count, file_) != count)
            return fail("write");
        left_ -= count;
        return true;
    }
    // Flushes and closes the file (once); false when a byte did not reach it.
    bool close() {
        if (file_ == nullptr)
            return failedAction_ == nullptr;
        errno = 0;
        if (std::fflush(file_) != 0)
            fail("write");
        errno = 0;
        if (std::fclose(file_) != 0)
            fail("close");
        file_ = nullptr;
        return failedAction_ == nullptr;
    }
    // After a failure: "cannot write the temporary file: No space left on
    // device" and the like, into text (size bytes).
    void failureText(char *text, uint32_t size) const {
        TextFormat(text, size, "cannot %s the temporary file: %s", failedAction_, ErrorDescription(failedError_));
    }

  private:
    // Keeps the first failure: later ones follow from it.
    bool fail(const char *action) {
        if (failedAction_ == nullptr) {
            failedAction_ = action;
            failedError_ = errno != 0 ? errno : EIO;
        }
        return false;
    }

    std::FILE *file_;
    char *buffer_;
    uint32_t left_;                       // bytes the file may still take
    const char *failedAction_ = nullptr;  // "write" or "close" once one failed
    int failedError_ = 0;                 // its error number
};

// The body in memory: at most 4095 bytes, so a terminating zero always fits.
class MemoryBody {
  public:
    explicit MemoryBody(char *buffer) : buffer_(buffer) {}
    uint32_t room() const { return kMemoryBufferSize - held_ - 1; }
    char *next() const { return buffer_ + held_; }
    [[nodiscard]] bool keep(uint32_t count) {
        held_ += count;
        return true;
    }
    void terminate() const { buffer_[held_] = '\0'; }

  private:
    char *buffer_;
    uint32_t held_ = 0; // bytes of body in the buffer
};

// The transfer loop; returns the code that ended it: 0 when the body's
// store stopped it. The cancel semaphore is looked at on every pass that
// goes on, idle or not, so a server that keeps sending a byte now and
// then cannot hide a cancel.
template <typename Body> uint32_t Transfer(uint32_t connection, uint32_t cancelSem, Body &body) {
    // With the semaphore's descriptor in the connection's poll a wait
    // sleeps until a byte, a time-out or a post; without it, short waits.
    int wake = SysEventDescriptor(cancelSem);
    uint32_t units = kWaitUnits;
    if (wake >= 0 && HTTPClntSetWake(connection, wake) == HTTP_OK)
        units = kWokenWaitUnits;
    for (;;) {
        uint32_t code = HTTPClntWait(connection, units);
        if (code != HTTP_OK && code != HTTP_NOTHING_YET)
            return code;
        if (SysEventWait(cancelSem, kCancelPoll) != 0)
            return HTTP_NOTHING_YET; // cancelled
        if (code == HTTP_NOTHING_YET) {
            // Woken, yet not posted: a semaphore closed under the cycle no
            // longer owns its descriptor, which must not wake it again.
            if (units == kWokenWaitUnits && SysEventDescriptor(cancelSem) != wake) {
                HTTPClntSetWake(connection, -1);
                units = kWaitUnits;
            }
            continue;
        }
        uint32_t room = body.room();
        if (room == 0)
            return HTTP_OK; // buffer or file full: the rest of the document is not wanted
        uint32_t count = 0;
        code = HTTPClntRead(connection, body.next(), room, &count);
        if (code != HTTP_OK)
            return code;
        if (!body.keep(count < room ? count : room))
            return HTTP_OK; // the file failed; its text says why
    }
}

// After the loop: the reader on status 200, an error text for the rest.
// readerArgument is the file name or the terminated body. fileFailure,
// when not null, is why the temporary file does not hold what arrived: it
// replaces the outcomes that stand on the file (the reader's and a full
// file's), not a transfer's own failure or the server's status line.
void ActOnCode(const DownloadCycle &cycle, uint32_t connection, uint32_t code, char *buffer, uint32_t size,
               char *readerArgument, const char *fileFailure) {
    if (code == HTTP_COMPLETE) {
        uint32_t status = 0;
        HTTPClntGetStatusCode(connection, &status);
        if (cycle.head != nullptr && cycle.head(cycle.instance, status, ReplyHead{connection}) != 0)
            return;
        if (status == kStatusOk) {
            if (fileFailure != nullptr)
                StoreErrorText(cycle, fileFailure);
            else if (cycle.read != nullptr)
                cycle.read(cycle.instance, readerArgument);
        } else if (cycle.refusal != nullptr && cycle.refusal(cycle.instance, readerArgument, buffer, size) != 0) {
            buffer[size - 1] = '\0';
            StoreErrorText(cycle, buffer);
        } else {
            StoreStatusLine(cycle, connection, buffer, size);
        }
    } else if (code != HTTP_OK) {
        StoreErrorText(cycle, DownloadErrorText(code, buffer, size));
    } else {
        // The body's store stopped the transfer (full, or the file failed).
        // A refusal past the limit, a proxy's or portal's page, still says
        // what the server answered.
        uint32_t status = 0;
        if (HTTPClntGetStatusCode(connection, &status) == HTTP_OK && status != kStatusOk)
            StoreStatusLine(cycle, connection, buffer, size);
        else if (fileFailure != nullptr)
            StoreErrorText(cycle, fileFailure);
    }
}

// Once the URL is made the server will be asked, and whatever it answers
// replaces the whole result: the records of an earlier document stop
// counting, so a reply the reader cannot load, or one past the file's
// limit, shows nothing rather than the old records as new.
uint32_t Prepare(const DownloadCycle &cycle, char *url, uint32_t size) {
    url[0] = '\0';
    if (cycle.prepare == nullptr || cycle.prepare(cycle.instance, url, size) == 0)
        return 0;
    url[size - 1] = '\0';
    if (cycle.area != nullptr && cycle.area->recordCount != nullptr)
        *cycle.area->recordCount = 0;
    return 1;
}

uint32_t RunFileCycle(const DownloadCycle &cycle, uint32_t cancelSem) {
    char name[kTempNameSize];
    if (cycle.host == nullptr || cycle.host->tempFileName == nullptr ||
        cycle.host->tempFileName(name, kTempNameSize) == 0)
        return 0;
    name[kTempNameSize - 1] = '\0'; // even a host that fills the buffer leaves a terminated name
    // Write only, created or truncated; there is no text mode to turn off
    // here. A file that cannot be made (no descriptor left, a full or
    // read-only disk) is a failure like the network's: named, and retried.
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
    std::FILE *file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        int error = errno != 0 ? errno : EIO;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name);
        }
        char text[128];
        TextFormat(text, sizeof text, "cannot create the temporary file: %s", ErrorDescription(error));
        StoreErrorText(cycle, text);
        return 1;
    }
    char streamBuffer[kFileStreamBuffer]; // outlives the stream, closed below on every path
    std::setvbuf(file, streamBuffer, _IOFBF, sizeof streamBuffer);

    char buffer[kFileBufferSize];
    if (Prepare(cycle, buffer, kFileBufferSize) == 0) {
        std::fclose(file);
        ::unlink(name);
        return 0;
    }
    uint32_t connection = 0;
    uint32_t rc = HTTPClntOpen(buffer, &connection, kOpenFlags, cycle.headers);
    if (rc != HTTP_OK) {
        std::fclose(file);
        ::unlink(name);
        StoreOpenFailure(cycle, rc, buffer, kFileBufferSize);
        return 1;
    }

    FileBody body(file, buffer, cycle.fileLimit != 0 ? cycle.fileLimit : kFileLimit);
    uint32_t code = Transfer(connection, cancelSem, body);
    // Closed before the reader loads the file by name. The buffer's chunks
    // are done with, so it can hold the failure's text.
    const char *fileFailure = nullptr;
    if (!body.close()) {
        body.failureText(buffer, kFileBufferSize);
        fileFailure = buffer;
    }
    ActOnCode(cycle, connection, code, buffer, kFileBufferSize, name, fileFailure);
    HTTPClntClose(connection);
    ::unlink(name);
    return 1;
}

uint32_t RunMemoryCycle(const DownloadCycle &cycle, uint32_t cancelSem) {
    char buffer[kMemoryBufferSize];
    if (Prepare(cycle, buffer, kMemoryBufferSize) == 0)
        return 0;
    uint32_t connection = 0;
    uint32_t rc = HTTPClntOpen(buffer, &connection, kOpenFlags, cycle.headers);
    if (rc != HTTP_OK) {
        StoreOpenFailure(cycle, rc, buffer, kMemoryBufferSize);
        return 1;
    }

    MemoryBody body(buffer);
    uint32_t code = Transfer(connection, cancelSem, body);
    body.terminate();
    ActOnCode(cycle, connection, code, buffer, kMemoryBufferSize, buffer, nullptr);
    HTTPClntClose(connection);
    return 1;
}

} // namespace

bool ReplyField(const ReplyHead &head, const char *name, char *out, uint32_t size) {
    return HTTPClntGetResponseField(head.connection, name, out, size) == HTTP_OK;
}

void StoreAreaError(const ErrorArea &area, const char *text) {
    if (area.text != nullptr)
        TextCopy(area.text, area.size, text);
    MarkAreaError(area);
}

DownloadCycle AreaFileCycle(const HostServices *host, void *instance, uint32_t headers,
                            uint32_t (*prepare)(void *, char *, uint32_t), void (*read)(void *, char *),
                            ErrorArea *area) {
    return DownloadCycle{.store = BodyStore::TemporaryFile, .host = host, .instance = instance, .headers = headers,
                         .prepare = prepare, .read = read, .area = area, .resultList = FIELD_LIST_NONE,
                         .fileLimit = 0, .refusal = nullptr};
}

DownloadCycle ResultListCycle(BodyStore store, const HostServices *host, void *instance, uint32_t headers,
                              uint32_t (*prepare)(void *, char *, uint32_t), void (*read)(void *, char *),
                              uint32_t resultList) {
    return DownloadCycle{.store = store, .host = host, .instance = instance, .headers = headers,
                         .prepare = prepare, .read = read, .area = nullptr, .resultList = resultList,
                         .fileLimit = 0, .refusal = nullptr};
}

uint32_t RunDownloadCycle(const DownloadCycle &cycle, uint32_t cancelSem) {
    if (cycle.area != nullptr && cycle.area->flag != nullptr)
        *cycle.area->flag = 0;
    if (cycle.store == BodyStore::Memory)
        return RunMemoryCycle(cycle, cancelSem);
    return RunFileCycle(cycle, cancelSem);
}

namespace {

// "60" for 60000 ms, "0.3" for 300: whole seconds, else tenths.
void FormatSeconds(char *text, uint32_t size, uint32_t ms) {
    uint32_t tenths = static_cast<uint32_t>((uint64_t{ms} + 50) / 100);
    if (tenths % 10 == 0)
        TextFormat(text, size, "%u", tenths / 10);
    else
        TextFormat(text, size, "%u.%u", tenths / 10, tenths % 10);
}

} // namespace

const char *DownloadErrorText(uint32_t code, char *buffer, uint32_t size) {
    if (code == HTTP_STALLED || code == HTTP_DEADLINE) {
        uint32_t stallMs = 0;
        uint32_t deadlineMs = 0;
        HTTPClntQueryLimits(&stallMs, &deadlineMs);
        char seconds[16];
        FormatSeconds(seconds, sizeof seconds, code == HTTP_STALLED ? stallMs : deadlineMs);
        TextFormat(buffer, size, code == HTTP_STALLED ? kStallText : kDeadlineText, seconds);
        return buffer;
    }
    switch (code) {
    case HTTP_NO_MEMORY:
        return "Not enought memory";
    case HTTP_BAD_URL:
    case HTTP_BAD_HOST:
    case HTTP_BAD_PORT:
        return "Invalid address";
    case HTTP_HOST_NOT_FOUND:
        return "Host not found";
    case HTTP_SOCKET_ERROR:
        return "Socket error";
    case HTTP_REFUSED:
        return "Connection refused";
    case HTTP_UNREACHABLE:
        return "Network unreach";
    case HTTP_NO_BUFFERS:
        return "No buffer space avaible";
    case HTTP_CONNECTION_ERROR:
        return "Connection error";
    case HTTP_CONNECTION_LOST:
        return "Connection lost";
    case HTTP_BAD_RESPONSE:
        return "Invalid response";
    case HTTP_CONNECT_TIMEOUT:
        return "Connection time out";
    case HTTP_NO_DESCRIPTORS:
        return "Too many open files";
    default: // 5, 15, 20 and above, and 22 after a cancellation
        return "Internal data error";
    }
}
