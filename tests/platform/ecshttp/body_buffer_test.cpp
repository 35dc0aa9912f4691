// The unread-body ring: its bound, and that bytes come out in the order
// they went in however appends, partial takes, wrapping and the growth of
// its storage interleave.
#include <gtest/gtest.h>

#include <string>

#include "body_buffer.h"

namespace {

TEST(BodyBuffer, TakesWholeChunksUpToItsLimit) {
    ecshttp::BodyBuffer buffer(10);
    ASSERT_TRUE(buffer.reserve());
    EXPECT_TRUE(buffer.accepts(10));
    EXPECT_FALSE(buffer.accepts(11)) << "never more than its capacity";
    ASSERT_TRUE(buffer.append("0123456", 7));
    EXPECT_TRUE(buffer.accepts(3));
    EXPECT_FALSE(buffer.accepts(4));
    char out[4];
    EXPECT_EQ(buffer.take(out, 2), 2u);
    EXPECT_TRUE(buffer.accepts(5)) << "taken bytes make room";
    EXPECT_FALSE(buffer.accepts(6));
}

// Storage that starts at the whole bound, and storage that starts small
// and grows while bytes are wrapped around its end.
class BodyBufferOrder : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BodyBufferOrder, KeepsOrderAcrossPartialTakes) {
    ecshttp::BodyBuffer buffer(8, GetParam());
    ASSERT_TRUE(buffer.reserve());
    std::string in = "abcdefghijklmnopqrstuvwxyz", out;
    std::size_t next = 0;
    char piece[3];
    while (out.size() < in.size()) {
        std::size_t chunk = std::min<std::size_t>(5, in.size() - next);
        if (chunk > 0 && buffer.accepts(chunk)) {
            ASSERT_TRUE(buffer.append(in.data() + next, chunk));
            next += chunk;
        }
        std::size_t n = buffer.take(piece, sizeof piece);
        out.append(piece, n);
    }
    EXPECT_EQ(out, in);
    EXPECT_EQ(buffer.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(FirstStorage, BodyBufferOrder, ::testing::Values(8, 2, 3));

TEST(BodyBuffer, GrowsOnlyUpToItsBound) {
    ecshttp::BodyBuffer buffer(10, 2);
    ASSERT_TRUE(buffer.reserve());
    ASSERT_TRUE(buffer.append("0123456789", 10)) << "a chunk larger than the first storage grows it";
    EXPECT_FALSE(buffer.accepts(1)) << "the bound stays";
    char out[10];
    ASSERT_EQ(buffer.take(out, sizeof out), 10u);
    EXPECT_EQ(std::string(out, 10), "0123456789");
}

} // namespace
