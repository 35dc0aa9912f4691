// libcurl outcomes that a loopback test cannot bring about (an unreachable
// network, no buffer space, a full descriptor table) and the errno values
// that tell apart what libcurl reports under one code.
#include <gtest/gtest.h>

#include <cerrno>

#include "ecshttp.h"
#include "error_mapping.h"

namespace {

// One row: the three inputs of MapTransferResult and the client code they must give. The name
// serves both the failure message and the test's name.
struct MappingCase {
    const char *name;
    CURLcode code;
    // 0 stands for no errno at hand; such rows show the result that rests on the libcurl code
    // alone.
    long osErrno;
    uint32_t expected;
    // Last and with a default, so that a row leaves it out unless the response head matters.
    bool readingHead = false; // the request was sent, no body byte came yet
};

// Rows that share a CURLcode show what decides between them. CURLE_COULDNT_CONNECT is split by
// errno: ECONNREFUSED gives HTTP_REFUSED, 0 the general HTTP_CONNECTION_ERROR. CURLE_RECV_ERROR
// with errno 0 is HTTP_SOCKET_ERROR, but HTTP_BAD_RESPONSE while the head is read; ECONNRESET
// stays HTTP_CONNECTION_LOST in both states, so a known errno outranks the head flag there.
const MappingCase kMappingCases[] = {
    {"Success", CURLE_OK, 0, HTTP_COMPLETE},
    {"OutOfMemory", CURLE_OUT_OF_MEMORY, 0, HTTP_NO_MEMORY},
    {"ResolveFailure", CURLE_COULDNT_RESOLVE_HOST, 0, HTTP_HOST_NOT_FOUND},
    {"ProxyResolveFailure", CURLE_COULDNT_RESOLVE_PROXY, 0, HTTP_HOST_NOT_FOUND},
    {"Refused", CURLE_COULDNT_CONNECT, ECONNREFUSED, HTTP_REFUSED},
    {"NetworkUnreachable", CURLE_COULDNT_CONNECT, ENETUNREACH, HTTP_UNREACHABLE},
    {"HostUnreachable", CURLE_COULDNT_CONNECT, EHOSTUNREACH, HTTP_UNREACHABLE},
    {"NoBufferSpaceOnConnect", CURLE_COULDNT_CONNECT, ENOBUFS, HTTP_NO_BUFFERS},
    {"KernelConnectTimeout", CURLE_COULDNT_CONNECT, ETIMEDOUT, HTTP_CONNECT_TIMEOUT},
    {"NoDescriptorsLeft", CURLE_COULDNT_CONNECT, EMFILE, HTTP_NO_DESCRIPTORS},
    {"NoDescriptorsInTheSystem", CURLE_COULDNT_CONNECT, ENFILE, HTTP_NO_DESCRIPTORS},
    {"NoLocalAddress", CURLE_COULDNT_CONNECT, EADDRNOTAVAIL, HTTP_SOCKET_ERROR},
    {"OtherConnectFailure", CURLE_COULDNT_CONNECT, 0, HTTP_CONNECTION_ERROR},
    {"ConnectTimeout", CURLE_OPERATION_TIMEDOUT, 0, HTTP_CONNECT_TIMEOUT},
    {"ResetWhileReceiving", CURLE_RECV_ERROR, ECONNRESET, HTTP_CONNECTION_LOST},
    {"BrokenPipeWhileSending", CURLE_SEND_ERROR, EPIPE, HTTP_CONNECTION_LOST},
    {"NoBufferSpaceWhileSending", CURLE_SEND_ERROR, ENOBUFS, HTTP_NO_BUFFERS},
    {"RetransmissionGaveUp", CURLE_RECV_ERROR, ETIMEDOUT, HTTP_STALLED},
    {"OtherReceiveFailure", CURLE_RECV_ERROR, 0, HTTP_SOCKET_ERROR},
    {"BodyCutShort", CURLE_PARTIAL_FILE, 0, HTTP_CONNECTION_LOST},
    {"EmptyReply", CURLE_GOT_NOTHING, 0, HTTP_CONNECTION_LOST},
    {"NoStatusLine", CURLE_UNSUPPORTED_PROTOCOL, 0, HTTP_BAD_RESPONSE},
    {"WeirdReply", CURLE_WEIRD_SERVER_REPLY, 0, HTTP_BAD_RESPONSE},
    {"TooManyRedirects", CURLE_TOO_MANY_REDIRECTS, 0, HTTP_BAD_RESPONSE},
    {"BadCertificate", CURLE_PEER_FAILED_VERIFICATION, 0, HTTP_CONNECTION_ERROR},
    {"TlsHandshake", CURLE_SSL_CONNECT_ERROR, 0, HTTP_CONNECTION_ERROR},
    {"MalformedUrl", CURLE_URL_MALFORMAT, 0, HTTP_BAD_URL},
    {"AbortedWrite", CURLE_WRITE_ERROR, 0, HTTP_INTERNAL},
    // A head too large for libcurl; the same codes elsewhere keep their meaning.
    {"HeadLineTooLong", CURLE_OUT_OF_MEMORY, 0, HTTP_BAD_RESPONSE, true},
    {"HeadTooLarge", CURLE_RECV_ERROR, 0, HTTP_BAD_RESPONSE, true},
    {"ResetWhileReadingHead", CURLE_RECV_ERROR, ECONNRESET, HTTP_CONNECTION_LOST, true},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MappingCase; without it a failure would print the row's raw bytes.
void PrintTo(const MappingCase &c, std::ostream *out) { *out << c.name; }

class ErrorMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ErrorMapping, GivesClientCode) {
    const MappingCase &c = GetParam();
    // The mapping is called directly, with no transfer behind it, so each row depends on its own
    // three values and on no other row.
    EXPECT_EQ(ecshttp::MapTransferResult(c.code, c.osErrno, c.readingHead), c.expected);
}

// The row's name becomes the end of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ecshttp, ErrorMapping, ::testing::ValuesIn(kMappingCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
