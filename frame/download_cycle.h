// The download cycle every module's Update runs once its schedule says a
// download is due: one GET, the body into a host-named temporary file or a
// 4096-byte memory buffer, the cancel semaphore polled on every pass of the
// transfer loop, the module's reader on status 200, and every other
// outcome as one error text.
//
// A module describes its variant in a DownloadCycle record and calls
// RunDownloadCycle; the cycle itself allocates nothing.
#pragma once

#include <cstdint>

#include "plugin.h"

// Sizes of the cycle's working storage.
constexpr uint32_t kTempNameSize = 320;    // slot 2's buffer
constexpr uint32_t kFileBufferSize = 2048; // URL, then body chunks
constexpr uint32_t kMemoryBufferSize = 4096; // URL, then the whole body
// The most a temporary file may hold: the services' documents are tens of
// KiB, and a server that sends more can neither fill the disk nor make the
// reader's document tree large (the densest 1 MiB of XML costs some 32 MiB
// of tree, where 8 MiB cost 190 MiB).
constexpr uint32_t kFileLimit = 1024u * 1024;

// Where a failure's text goes in sixcast and daycast: the error flag and
// the record area it shares with the records.
struct ErrorArea {
    int32_t *flag;          // set to 1 when an error text is stored, 0 at the start
    char *text;             // the record area
    uint32_t size;          // bytes of the area (720 or 784)
    uint32_t *recordCount;  // set to 0 once the server is asked, until the reader counts new records
};

enum class BodyStore {
    TemporaryFile, // written to the file named by host slot 2
    Memory         // collected in the 4096-byte buffer, at most 4095 bytes
};

// The head of a complete reply, for a module that reads its fields.
struct ReplyHead {
    uint32_t connection;
};

// The value of the head's field name into out (size bytes); false (out
// "") when the head has none.
[[nodiscard]] bool ReplyField(const ReplyHead &head, const char *name, char *out, uint32_t size);

struct DownloadCycle {
    BodyStore store;
    const HostServices *host; // slot 2 (TemporaryFile only)
    void *instance;           // handed to prepare and read
    uint32_t headers;         // header list, or FIELD_LIST_NONE

    // Composes the URL into url (size bytes) and clears what the module
    // clears before a request; 0 when no URL can be made (the cycle then
    // returns 0 without asking the server).
    uint32_t (*prepare)(void *instance, char *url, uint32_t size);

    // Runs on status 200 with the closed temporary file's name, or with the
    // terminated body in the memory buffer (which it may overwrite).
    void (*read)(void *instance, char *body);

    // Exactly one of these receives error texts: the area (when non-null),
    // else the field "ERROR" of resultList, set in mode 0.
    ErrorArea *area;
    uint32_t resultList;

    // TemporaryFile only: bytes the file may reach (0: kFileLimit). A body
    // that reaches it ends the cycle as a full memory buffer does: no
    // reader, and no error text unless the status was not 200 (then the
    // status line). A write or close of the file that fails
    // ends the cycle with "cannot write the temporary file: " (or "cannot
    // close") and the system's reason as the error text, and no reader.
    uint32_t fileLimit;

    // Optional, for a service that explains a refusal in its body: runs
    // on a complete reply with a status other than 200, with the file name
    // or the body as read gets them. Nonzero when it wrote the service's
    // explanation into text (size bytes; it may share storage with body,
    // so the body is read first), which is then stored as the error text
    // in place of the status line.
    uint32_t (*refusal)(void *instance, char *body, char *text, uint32_t size) = nullptr;

    // Optional, for a service that asks for conditional requests (Expires,
    // If-Modified-Since): runs first on every complete reply, with its
    // status and head. Nonzero when it dealt with the reply (a 304: the
    // document did not change), which then gets no reader and no error
    // text.
    uint32_t (*head)(void *instance, uint32_t status, const ReplyHead &reply) = nullptr;
};

// Stores text as the error text in area: the flag set, the record count 0.
void StoreAreaError(const ErrorArea &area, const char *text);

// The variant of the modules that keep an error area: the body in the
// host-named temporary file, every error text into area.
DownloadCycle AreaFileCycle(const HostServices *host, void *instance, uint32_t headers,
                            uint32_t (*prepare)(void *, char *, uint32_t), void (*read)(void *, char *),
                            ErrorArea *area);

// The variant of the modules that keep their result in a field list: the
// body stored as store says (host is needed only for a temporary file),
// every error text into the field "ERROR" of resultList.
DownloadCycle ResultListCycle(BodyStore store, const HostServices *host, void *instance, uint32_t headers,
                              uint32_t (*prepare)(void *, char *, uint32_t), void (*read)(void *, char *),
                              uint32_t resultList);

// Runs one cycle; returns Update's result: 0 when it stopped before asking
// the server (no temporary file name, no URL), 1 otherwise. A temporary
// file that cannot be created is an error text ("cannot create the
// temporary file: Too many open files"), and 1, so the host retries.
[[nodiscard]] uint32_t RunDownloadCycle(const DownloadCycle &cycle, uint32_t cancelSem);

// The error text for a code that ended a transfer (never 0 or 14): a fixed
// text, or for a stall and the deadline one that names the time and is
// formatted into buffer (size bytes).
const char *DownloadErrorText(uint32_t code, char *buffer, uint32_t size);
// The forms of those two texts; %s is the number of seconds ("60", "0.3").
constexpr const char *kStallText = "no byte from the server for %s s";
constexpr const char *kDeadlineText = "the download took longer than %s s";
