// The socket operations on loopback: listening, connecting (also to a
// closed port), accepting, receiving, sending, the connection's state, and
// the address conversions.
#include <chrono>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "syslayer.h"
#include "wait_helpers.h"

namespace {

using testwait::Eventually;

// Tests the socket layer with real TCP connections on loopback. Helpers find a free port, listen
// on it and connect a client, polling a pending connection until it settles; the Connection
// fixture uses them to give each test a listening socket, a client and the accepted server end.
// Listen and connect answer SYS_ codes, most other calls 1 for success and 0 for failure, and
// close 0 or -1. Accept replaces the descriptor in the variable it is given, so tests keep the
// listening socket in another one. Addresses are in network byte order, ports in host order.
uint32_t Loopback(const char *text = "127.0.0.1") { return inet_addr(text); }

// A port of the local host that nothing listens on while the returned
// socket, bound to it but not listening, stays open.
int BoundNotListening(uint16_t *port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one when binding, and getsockname reads back
    // which.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = Loopback();
    socklen_t length = sizeof local;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return -1;
    *port = ntohs(local.sin_port);
    return s;
}

// SysSockListen on a free port of address (null: any address).
uint32_t ListenSomewhere(int32_t *listening, const uint32_t *address, uint16_t *port) {
    uint32_t rc = SYS_BIND_FAILED;
    // The probe must be closed before the port can be listened on, and another process may take
    // the port in between. Only that failure, SYS_BIND_FAILED, is tried again, up to five times
    // with a new port.
    for (int attempt = 0; attempt < 5 && rc == SYS_BIND_FAILED; ++attempt) {
        int probe = BoundNotListening(port);
        if (probe < 0)
            return SYS_NO_SOCKET;
        close(probe);
        rc = SysSockListen(listening, address, *port, 4);
    }
    return rc;
}

// Connects to port and waits until the connection is established.
uint32_t ConnectTo(int32_t *client, uint32_t address, uint16_t port) {
    uint32_t rc = SysSockConnect(client, &address, port);
    // The lambda stores every check in rc, so once polling ends rc holds the final outcome.
    // SYS_PENDING is returned only when the connection did not settle within kHang.
    if (rc == SYS_PENDING && !Eventually([&] { return (rc = SysSockConnectCheck(client)) != SYS_PENDING; }))
        return SYS_PENDING;
    return rc;
}

TEST(SysSockConnect, AClosedPortIsRefusedAtOnceOrByTheCheck) {
    uint16_t port = 0;
    // Kept open to the end, so that no other process can start listening on the port during the
    // test.
    int holder = BoundNotListening(&port);
    ASSERT_GE(holder, 0);
    // Any value other than -1 will do: it shows that a refusal at once really writes -1.
    int32_t client = 12345;
    uint32_t address = Loopback();
    uint32_t rc = SysSockConnect(&client, &address, port);
    if (rc == SYS_REFUSED) {
        EXPECT_EQ(client, -1) << "an immediate refusal leaves no socket";
    } else {
        ASSERT_EQ(rc, SYS_PENDING);
        ASSERT_GE(client, 0);
        uint32_t checked = SYS_PENDING;
        EXPECT_TRUE(Eventually([&] { return (checked = SysSockConnectCheck(&client)) != SYS_PENDING; }));
        EXPECT_EQ(checked, SYS_REFUSED);
        EXPECT_EQ(SysSockClose(client), 0);
    }
    close(holder);
}

TEST(SysSockListen, WithoutAPortOrAVariableCreatesNoSocket) {
    int32_t listening = 777;
    uint32_t address = Loopback();
    // Port 0 is refused, not taken as a request for any free port, and the caller's variable keeps
    // its 777.
    EXPECT_EQ(SysSockListen(&listening, &address, 0, 4), SYS_INVALID);
    EXPECT_EQ(listening, 777);
    EXPECT_EQ(SysSockListen(nullptr, &address, 8080, 4), SYS_INVALID);
}

TEST(SysSockListen, AnAddressInUseFailsTheBind) {
    int32_t first = -1, second = -1;
    uint16_t port = 0;
    uint32_t address = Loopback();
    ASSERT_EQ(ListenSomewhere(&first, &address, &port), SYS_OK);
    EXPECT_EQ(SysSockPort(first), port);
    // The first socket still listens on this address and port, so the second bind must fail.
    EXPECT_EQ(SysSockListen(&second, &address, port, 4), SYS_BIND_FAILED);
    EXPECT_EQ(SysSockClose(first), 0);
}

class Connection : public testing::Test {
  protected:
    void SetUp() override {
        uint32_t address = Loopback();
        ASSERT_EQ(ListenSomewhere(&listening, &address, &port), SYS_OK);
        ASSERT_EQ(ConnectTo(&client, address, port), SYS_OK);
        server = listening;
        // Works both ways: it goes in as the local address that the connection must have been made
        // to and comes back as the peer's address. On loopback both are 127.0.0.1.
        uint32_t peer = address;
        ASSERT_EQ(SysSockAccept(&server, &peer), 1u);
        ASSERT_NE(server, listening) << "the variable holds the accepted socket";
        EXPECT_EQ(peer, address) << "the peer's address";
    }
    void TearDown() override {
        // Sockets that were never opened, or that a test closed and set to -1, are skipped.
        for (int32_t s : {client, server, listening})
            if (s >= 0)
                SysSockClose(s);
    }
    // Data or a close can reach the other end a little after the sending call has returned, so
    // tests poll before they receive.
    bool WaitReadable(int32_t s) {
        return Eventually([&] { return SysSockReadable(s) == 1; });
    }
    int32_t listening = -1, client = -1, server = -1;
    uint16_t port = 0;
};

TEST_F(Connection, CarriesDataBothWays) {
    uint32_t sent = 0;
    ASSERT_EQ(SysSockSend(client, "hello", 5, &sent), 1u);
    EXPECT_EQ(sent, 5u);
    ASSERT_TRUE(WaitReadable(server));
    char buffer[16] = {};
    uint32_t count = 0;
    ASSERT_EQ(SysSockRecv(server, buffer, sizeof buffer, &count), 1u);
    EXPECT_EQ(std::string(buffer, count), "hello");
    ASSERT_EQ(SysSockSend(server, "ok", 2, &sent), 1u);
    ASSERT_TRUE(WaitReadable(client));
    ASSERT_EQ(SysSockRecv(client, buffer, sizeof buffer, &count), 1u);
    // The string is built from count because the buffer is not cleared in between: after "hello"
    // and then "ok" it holds "okllo".
    EXPECT_EQ(std::string(buffer, count), "ok");
    EXPECT_EQ(SysSockWritable(server), 1u);
}

TEST_F(Connection, NothingWaitingIsOneWithCountZero) {
    char buffer[4];
    // Starts at 99 so that the 0 below is known to have been written. Success with count 0 means
    // open but nothing to read; a closed peer gives a result of 0 instead.
    uint32_t count = 99;
    EXPECT_EQ(SysSockReadable(server), 0u);
    EXPECT_EQ(SysSockRecv(server, buffer, sizeof buffer, &count), 1u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(SysSockAlive(server), 1u) << "open and idle";
}

TEST_F(Connection, AClosedPeerIsSeen) {
    ASSERT_EQ(SysSockClose(client), 0);
    // Keeps TearDown from closing the same number again, which by then could belong to another
    // socket.
    client = -1;
    // A closed connection also counts as readable, so this waits until the close has arrived.
    ASSERT_TRUE(WaitReadable(server));
    EXPECT_EQ(SysSockAlive(server), 0u);
    char buffer[4];
    uint32_t count = 99;
    EXPECT_EQ(SysSockRecv(server, buffer, sizeof buffer, &count), 0u);
    EXPECT_EQ(count, 99u) << "the count stays unwritten";
    // Sending to it fails (at the latest on the second send), never a signal.
    uint32_t sent = 0;
    // May still succeed, because the system accepts the byte before the peer's reset comes back.
    // Its result is only shown if the later sends never fail.
    uint32_t first = SysSockSend(server, "x", 1, &sent);
    EXPECT_TRUE(Eventually([&] { return SysSockSend(server, "x", 1, &sent) == 0; })) << first;
}

TEST_F(Connection, NamesOfBothEnds) {
    uint32_t local = 0, peer = 0;
    ASSERT_EQ(SysSockName(&server, &local), 1u);
    ASSERT_EQ(SysPeerName(&server, &peer), 1u);
    EXPECT_EQ(local, Loopback());
    EXPECT_EQ(peer, Loopback());
    // An accepted socket shares the local port of the listening one, while the client's end has a
    // port chosen by the system.
    EXPECT_EQ(SysSockPort(server), port);
    EXPECT_NE(SysSockPort(client), port) << "the client's own port";
    int32_t none = -1;
    EXPECT_EQ(SysSockName(&none, &local), 0u);
    EXPECT_EQ(SysPeerName(&listening, &peer), 0u) << "a listening socket has no peer";
    EXPECT_EQ(SysSockPort(-1), 0u);
}

TEST(SysSockAccept, AConnectionToAnotherLocalAddressIsClosed) {
    int32_t listening = -1;
    uint16_t port = 0;
    ASSERT_EQ(ListenSomewhere(&listening, nullptr, &port), SYS_OK);
    int32_t other = -1, client = -1;
    // Succeeds before anything is accepted, because the system completes connections for a
    // listening socket by itself.
    ASSERT_EQ(ConnectTo(&other, Loopback("127.0.0.2"), port), SYS_OK);
    int32_t variable = listening;
    uint32_t wanted = Loopback();
    EXPECT_EQ(SysSockAccept(&variable, &wanted), 0u);
    EXPECT_EQ(variable, listening) << "the listening socket stays in the variable";
    EXPECT_EQ(wanted, Loopback()) << "no peer address for a refused connection";
    EXPECT_TRUE(Eventually([&] { return SysSockAlive(other) == 0; })) << "the refused connection was not closed";

    ASSERT_EQ(ConnectTo(&client, Loopback(), port), SYS_OK);
    EXPECT_EQ(SysSockAccept(&variable, &wanted), 1u) << "the matching address";
    EXPECT_NE(variable, listening);
    for (int32_t s : {variable, client, other, listening})
        SysSockClose(s);
}

TEST(SysSockAccept, NothingToAcceptLeavesTheVariable) {
    int32_t listening = -1;
    uint16_t port = 0;
    ASSERT_EQ(ListenSomewhere(&listening, nullptr, &port), SYS_OK);
    // Closed first, so accept fails and does not wait for a connection. The variable must keep its
    // number even then.
    SysSockClose(listening);
    int32_t variable = listening;
    EXPECT_EQ(SysSockAccept(&variable, nullptr), 0u);
    EXPECT_EQ(variable, listening);
}

TEST(SysSelect, ReadyTimedOutAndFailing) {
    int32_t listening = -1, client = -1;
    uint16_t port = 0;
    ASSERT_EQ(ListenSomewhere(&listening, nullptr, &port), SYS_OK);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listening, &readable);
    EXPECT_EQ(SysSelect(&readable, nullptr, nullptr, 10), 0u) << "no connection yet";
    // The connection is not accepted here; one that is waiting is enough to make the listening
    // socket readable.
    ASSERT_EQ(ConnectTo(&client, Loopback(), port), SYS_OK);
    // select overwrites the set with its result, and after the time-out above it is empty, so it
    // is built again before each call.
    FD_ZERO(&readable);
    FD_SET(listening, &readable);
    EXPECT_EQ(SysSelect(&readable, nullptr, nullptr, 10000), 1u);
    EXPECT_TRUE(FD_ISSET(listening, &readable));
    SysSockClose(client);
    SysSockClose(listening);

    // A closed descriptor fails select: the call sleeps for its time-out.
    FD_ZERO(&readable);
    FD_SET(listening, &readable);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SysSelect(&readable, nullptr, nullptr, 60), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
}

TEST(SysSockClose, ClosesOnce) {
    int32_t s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(SysSockClose(s), 0);
    // The descriptor is already closed, so the failure is passed on as -1.
    EXPECT_EQ(SysSockClose(s), -1);
    EXPECT_EQ(SysSockInit(), 0);
}

TEST(SysInetAddr, AllBitsSetIsReportedAsAFailure) {
    struct Case {
        const char *text;
        uint32_t result;
        uint32_t address; // in network byte order
    };
    const Case cases[] = {
        {"255.255.255.255", 0, 0xFFFFFFFFu},
        {"not an address", 0, 0xFFFFFFFFu},
        {"127.0.0.1", 1, htonl(0x7F000001u)},
        {"0.0.0.0", 1, 0},
    };
    for (const Case &c : cases) {
        uint32_t address = 12345;
        EXPECT_EQ(SysInetAddr(c.text, &address), c.result) << c.text;
        EXPECT_EQ(address, c.address) << c.text;
    }
}

TEST(SysInetNtoa, CutsToTheBuffer) {
    struct Case {
        uint32_t size;
        const char *expected;
    };
    const uint32_t address = inet_addr("192.168.100.200");
    // The size includes the terminator: 8 leaves room for seven characters, "192.168", and 1 for
    // none. The full text has 15 characters, so 16 is an exact fit.
    const Case cases[] = {{8, "192.168"}, {1, ""}, {16, "192.168.100.200"}, {64, "192.168.100.200"}};
    for (const Case &c : cases) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(SysInetNtoa(buffer, c.size, &address), buffer);
        EXPECT_STREQ(buffer, c.expected) << "size " << c.size;
        // The byte just after the given size must still hold the 'x' it was filled with. For size
        // 64 there is no such byte in the buffer.
        if (c.size < sizeof buffer) {
            EXPECT_EQ(buffer[c.size], 'x') << "wrote past the size " << c.size;
        }
    }
}

// A numeric name needs no name server, so the result does not depend on the network. A null name
// is answered with 0.
TEST(SysResolveHost, ANumericNameGivesItsAddress) {
    uint32_t address = 0;
    EXPECT_EQ(SysResolveHost("127.0.0.1", &address), 1u);
    EXPECT_EQ(address, Loopback());
    EXPECT_EQ(SysResolveHost(nullptr, &address), 0u);
}

} // namespace
