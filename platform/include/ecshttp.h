/* HTTP client and field lists, provided on Linux by libecshttp over libcurl.
 *
 * Every handle and result is a uint32_t. 0 is success unless said otherwise.
 * A field list handle of FIELD_LIST_NONE (0xFFFFFFFF) is never a valid list:
 * it marks a list whose creation failed, and HTTPClntOpen takes it as
 * "no request headers". Unknown or stale handles are refused, never a crash.
 * All calls are thread-safe.
 */
#ifndef ECSHTTP_H
#define ECSHTTP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FIELD_LIST_NONE 0xFFFFFFFFu

enum {
    FIELD_SET_REPLACE = 0, /* the first field with that key gets the value, else append */
    FIELD_SET_APPEND = 1   /* always append */
};

/* Result codes of the client (the download cycle maps them to texts). */
enum {
    HTTP_OK = 0,
    HTTP_NO_MEMORY = 1,
    HTTP_BAD_URL = 2,          /* not an http or https URL, or unparsable */
    HTTP_BAD_HOST = 3,         /* URL without a usable host */
    HTTP_BAD_PORT = 4,         /* URL with an unusable port */
    HTTP_INTERNAL = 5,         /* bad handle or argument, or an internal fault */
    HTTP_HOST_NOT_FOUND = 6,
    HTTP_SOCKET_ERROR = 7,
    HTTP_REFUSED = 8,
    HTTP_UNREACHABLE = 9,
    HTTP_NO_BUFFERS = 10,
    HTTP_CONNECTION_ERROR = 11,
    HTTP_CONNECTION_LOST = 12, /* the peer closed before the body was complete */
    HTTP_BAD_RESPONSE = 13,    /* the reply is not HTTP */
    HTTP_COMPLETE = 14,        /* the whole response has been read */
    HTTP_CONNECT_TIMEOUT = 16,
    HTTP_STALLED = 17,         /* no data for the stall time-out */
    HTTP_DEADLINE = 18,        /* the whole download's time ran out */
    HTTP_NO_DESCRIPTORS = 19,  /* no descriptor was left for a socket (EMFILE, ENFILE) */
    HTTP_NOTHING_YET = 22      /* an idle wait: nothing to read yet */
};

/* --- field lists: ordered key/value pairs; keys compare regardless of ASCII case --- */

uint32_t HTTPClntReqFldCreate(uint32_t *list);
uint32_t HTTPClntReqFldDestroy(uint32_t list);
uint32_t HTTPClntReqFldClear(uint32_t list);
/* mode FIELD_SET_REPLACE or FIELD_SET_APPEND; the empty text is a key like
 * any other. */
uint32_t HTTPClntReqFldSet(uint32_t list, const char *key, const char *value, uint32_t mode);
/* Parses the first length bytes of text (not terminated there) as a header
 * line "name: value"; blanks after the colon are skipped. A line without a
 * colon is refused (nonzero) and adds nothing; ": value" has the empty key. */
uint32_t HTTPClntReqFldSetString(uint32_t list, const char *text, uint32_t length, uint32_t mode);
/* 0: the value of the first field with that key, cut to size - 1 and
 * terminated; else the key is absent and buffer holds "" (size >= 1). */
uint32_t HTTPClntReqFldGet(uint32_t list, const char *key, char *buffer, uint32_t size);
/* Appends all fields of source to destination in order; flags must be 0. */
uint32_t HTTPClntReqFldCopy(uint32_t destination, uint32_t source, uint32_t flags);
/* For hosts that walk a list. */
uint32_t HTTPClntReqFldCount(uint32_t list, uint32_t *count);
/* 0: key and value of field index, each cut to its size - 1 and terminated. */
uint32_t HTTPClntReqFldGetAt(uint32_t list, uint32_t index, char *key, uint32_t keySize,
                             char *value, uint32_t valueSize);

/* --- HTTP GET --- */

/* Starts a GET of url (http or https) with the fields of headers as request
 * headers (none for FIELD_LIST_NONE). flags: pass 33. 0: *connection set. */
uint32_t HTTPClntOpen(const char *url, uint32_t *connection, uint32_t flags, uint32_t headers);
/* Waits up to waitUnits * 10 ms: HTTP_OK body bytes can be read,
 * HTTP_NOTHING_YET nothing yet, HTTP_COMPLETE the response is complete and
 * all of its body has been read, else an error code. */
uint32_t HTTPClntWait(uint32_t connection, uint32_t waitUnits);
/* Not of the original library: a descriptor (-1: none) that the waits of
 * this connection also poll; while it is readable a wait returns
 * HTTP_NOTHING_YET at once, so a caller can wait in long units and still be
 * woken by its own signal (an event semaphore's, DosQueryEventSemFd). */
uint32_t HTTPClntSetWake(uint32_t connection, int fd);
/* HTTP_OK: *count body bytes (at most size, possibly 0) stored;
 * HTTP_COMPLETE at the end of the body; else an error code. */
uint32_t HTTPClntRead(uint32_t connection, void *buffer, uint32_t size, uint32_t *count);
/* After HTTP_COMPLETE, or once a body byte has come: the final status
 * code / the status line as sent, without CR LF, cut to size - 1 and
 * terminated. */
uint32_t HTTPClntGetStatusCode(uint32_t connection, uint32_t *status);
uint32_t HTTPClntGetStatusLine(uint32_t connection, char *buffer, uint32_t size);
/* After HTTP_COMPLETE: the value of the first field name (any case) of the
 * final response's head, blanks after the colon skipped, cut to size - 1
 * and terminated; nonzero (buffer "") when the head has no such field. Not
 * a call of the original library: the services that ask for conditional
 * requests need Last-Modified and Expires. The head is kept up to 16 KiB. */
uint32_t HTTPClntGetResponseField(uint32_t connection, const char *name, char *buffer, uint32_t size);
uint32_t HTTPClntClose(uint32_t connection);

/* Process-wide time-outs for later opens, in ms (0 keeps the current value).
 * Defaults: connect 30000, stall 60000. */
uint32_t HTTPClntSetTimeouts(uint32_t connectMs, uint32_t stallMs);
/* Process-wide limit on the whole of one download for later opens, in ms
 * (0 keeps the current value; default 120000). A download still under way
 * then ends with HTTP_DEADLINE, however steadily bytes arrive. */
uint32_t HTTPClntSetDeadline(uint32_t totalMs);
/* Not of the original library: the stall time-out and the deadline that
 * later opens get, in ms (either pointer may be NULL), for error texts that
 * name them. */
uint32_t HTTPClntQueryLimits(uint32_t *stallMs, uint32_t *deadlineMs);

/* Process-wide proxy for later opens ("http://HOST:PORT"); NULL or "" means
 * the environment's http_proxy, https_proxy and no_proxy, as libcurl reads
 * them. */
uint32_t HTTPClntSetProxy(const char *url);

/* --- the reply cache, shared by every process of the user --- */

/* Process-wide, for later opens: complete 200 replies are kept as files of
 * mode 0600 in folder (made with mode 0700), and a request whose kept reply
 * is fresh is answered from it without the network. Fresh: younger than
 * the server's Cache-Control max-age or Expires, else than shareSeconds. A
 * stale reply with an ETag or Last-Modified is asked for again with
 * If-None-Match / If-Modified-Since, and a 304 renews it. The entries
 * together stay within boundBytes (0: 16 MiB), the oldest removed first.
 * folder NULL or "" or shareSeconds 0 turns the cache off (the default). */
uint32_t HTTPClntSetCache(const char *folder, uint32_t shareSeconds, uint32_t boundBytes);
/* The calling thread's tag, kept in the entries its later opens write, so
 * that HTTPClntForgetCache can remove one requester's replies. flags
 * HTTP_CACHE_ASK_AGAIN: its later opens take no kept reply as fresh (they
 * still revalidate it and keep what comes), as for a refresh. */
#define HTTP_CACHE_ASK_AGAIN 1u
uint32_t HTTPClntSetCacheTag(const char *tag, uint32_t flags);
/* Removes the entries of folder with that tag (all for NULL or ""). */
uint32_t HTTPClntForgetCache(const char *folder, const char *tag);

/* Called (on the thread of the open) for a kept reply that is not used:
 * reason 1 it is damaged or not an entry, 2 it is another user's or others
 * may read it. path names the file. */
typedef void (*HTTPCacheWarning)(uint32_t reason, const char *path);
uint32_t HTTPClntSetCacheWarning(HTTPCacheWarning callback);
/* The host of the calling thread's last HTTPClntOpen whose address was
 * valid, with ":PORT" when the address names a port, into buffer (cut to
 * size, terminated); "" before any. Returns 0, or HTTP_INTERNAL for a
 * null buffer or a size of 0. */
uint32_t HTTPClntLastHost(char *buffer, uint32_t size);

#ifdef __cplusplus
}
#endif

#endif
