// The stack's error numbering and os2_select.
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tcpip32.h"

namespace {

// Checks the translation of system error numbers into the stack's own, and a select call that
// works on a plain array of sockets. The array lists the read entries first and the write entries
// after them, with the counts passed separately. The call overwrites entries that are not ready
// with -1 and returns how many are left, so an array has to be filled again before it is reused.
TEST(SockErrno, NumbersAreTheStacksWhateverTheSystemsErrnoIs) {
    struct Case {
        int system;
        int stack;
    };
    // The last row shows the fallback: an error with no counterpart in the stack becomes
    // SOCEOS2ERR.
    const Case cases[] = {
        {0, 0},
        {EINTR, SOCEINTR},
        {EAGAIN, SOCEWOULDBLOCK},
        {EWOULDBLOCK, SOCEWOULDBLOCK},
        {EINPROGRESS, SOCEINPROGRESS},
        {ENETUNREACH, SOCENETUNREACH},
        {ENOBUFS, SOCENOBUFS},
        {ECONNREFUSED, SOCECONNREFUSED},
        {ECONNRESET, SOCECONNRESET},
        {ENOTSOCK, SOCENOTSOCK},
        {EADDRINUSE, SOCEADDRINUSE},
        {ETIMEDOUT, SOCETIMEDOUT},
        {EBADF, SOCEBADF},
        {ENOKEY, SOCEOS2ERR},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sock_errno_of(c.system), c.stack) << "errno " << c.system;
        // Set right before the call, because sock_errno translates the current errno.
        errno = c.system;
        EXPECT_EQ(sock_errno(), c.stack) << "errno " << c.system;
    }
}

class SocketPair : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
    void TearDown() override {
        for (int end : ends)
            if (end >= 0)
                soclose(end);
    }
    // -1 marks an end that is not open, which TearDown skips.
    int ends[2] = {-1, -1};
};

TEST_F(SocketPair, SelectMarksWhatIsNotReady) {
    // One socket may stand in both groups: ends[1] has nothing to read but can be written, so only
    // its second entry survives.
    int entries[3] = {ends[0], ends[1], ends[1]}; // two reads, one write
    EXPECT_EQ(os2_select(entries, 2, 1, 0, 0), 1) << "only the write entry";
    EXPECT_EQ(entries[0], -1);
    EXPECT_EQ(entries[1], -1);
    EXPECT_EQ(entries[2], ends[1]);

    // What is written to one end arrives at the other, so ends[0] becomes readable and ends[1]
    // does not.
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    int readable[2] = {ends[0], ends[1]};
    EXPECT_EQ(os2_select(readable, 2, 0, 0, 5000), 1);
    EXPECT_EQ(readable[0], ends[0]);
    EXPECT_EQ(readable[1], -1);
}

TEST_F(SocketPair, SelectTimesOutAndFails) {
    int entry = ends[0];
    EXPECT_EQ(os2_select(&entry, 1, 0, 0, 20), 0);
    EXPECT_EQ(entry, -1);
    ASSERT_EQ(soclose(ends[1]), 0);
    // Already closed, so TearDown must not close it again.
    ends[1] = -1;
    entry = ends[0];
    EXPECT_EQ(os2_select(&entry, 1, 0, 0, 5000), 1) << "a closed peer is readable";
    int closed = 1000;
    EXPECT_EQ(os2_select(&closed, 1, 0, 0, 0), -1);
    // Has to follow the failed call directly, before another call can change errno.
    EXPECT_EQ(sock_errno(), SOCEBADF);
    EXPECT_EQ(os2_select(nullptr, 1, 0, 0, 0), -1);
    EXPECT_EQ(soclose(1000), -1);
}

} // namespace
