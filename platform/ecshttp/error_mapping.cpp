#include "error_mapping.h"

#include <cerrno>

#include "ecshttp.h"

namespace ecshttp {

namespace {

// Errors of the network below the connection, shared by connect and
// transfer failures; 0 when errno says nothing of the kind.
uint32_t NetworkErrno(long osErrno) {
    switch (osErrno) {
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
        return HTTP_UNREACHABLE;
    case ENOBUFS:
    case ENOMEM:
        return HTTP_NO_BUFFERS;
    default:
        return 0;
    }
}

// The local socket could not be made or bound.
bool IsSocketErrno(long osErrno) {
    switch (osErrno) {
    case EACCES:
    case EPERM:
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
    case EADDRINUSE:
    case EADDRNOTAVAIL:
        return true;
    default:
        return false;
    }
}

uint32_t ConnectFailure(long osErrno) {
    if (osErrno == ECONNREFUSED)
        return HTTP_REFUSED;
    if (osErrno == ETIMEDOUT)
        return HTTP_CONNECT_TIMEOUT;
    if (uint32_t code = NetworkErrno(osErrno))
        return code;
    return IsSocketErrno(osErrno) ? HTTP_SOCKET_ERROR : HTTP_CONNECTION_ERROR;
}

uint32_t TransferFailure(long osErrno) {
    switch (osErrno) {
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
        return HTTP_CONNECTION_LOST;
    case ETIMEDOUT: // the kernel gave up retransmitting: nothing came back
        return HTTP_STALLED;
    default:
        break;
    }
    if (uint32_t code = NetworkErrno(osErrno))
        return code;
    return HTTP_SOCKET_ERROR;
}

} // namespace

uint32_t MapTransferResult(CURLcode code, long osErrno, bool readingHead) {
    // libcurl refuses a response head larger than it takes with
    // CURLE_OUT_OF_MEMORY (one line too long) or with CURLE_RECV_ERROR and
    // no errno (too many lines): a bad reply, not a lack of memory.
    if (readingHead && (code == CURLE_OUT_OF_MEMORY || (code == CURLE_RECV_ERROR && osErrno == 0)))
        return HTTP_BAD_RESPONSE;
    // At the descriptor limit, whichever step wanted the descriptor.
    if (code != CURLE_OK && (osErrno == EMFILE || osErrno == ENFILE))
        return HTTP_NO_DESCRIPTORS;
    switch (code) {
    case CURLE_OK:
        return HTTP_COMPLETE;
    case CURLE_OUT_OF_MEMORY:
        return HTTP_NO_MEMORY;
    case CURLE_URL_MALFORMAT:
        return HTTP_BAD_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HTTP_HOST_NOT_FOUND;
    case CURLE_COULDNT_CONNECT:
        return ConnectFailure(osErrno);
    case CURLE_OPERATION_TIMEDOUT: // only the connect phase has a libcurl time-out
        return HTTP_CONNECT_TIMEOUT;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return TransferFailure(osErrno);
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return HTTP_CONNECTION_LOST;
    case CURLE_UNSUPPORTED_PROTOCOL: // the URL was checked: a reply without an HTTP status line, or a redirect elsewhere
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
        return HTTP_BAD_RESPONSE;
    case CURLE_INTERFACE_FAILED:
        return HTTP_SOCKET_ERROR;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PROXY:
        return HTTP_CONNECTION_ERROR;
    default:
        return HTTP_INTERNAL;
    }
}

} // namespace ecshttp
