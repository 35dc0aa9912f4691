// The unread-body ring: its bound, and that bytes come out in the order
// they went in however appends, partial takes and wrapping interleave.
#include <gtest/gtest.h>

#include <string>

#include "body_buffer.h"

namespace {

TEST(BodyBuffer, TakesWholeChunksUpToItsLimit) {
    ecshttp::BodyBuffer buffer(10);
    EXPECT_TRUE(buffer.accepts(10));
    EXPECT_FALSE(buffer.accepts(11)) << "never more than its capacity";
    buffer.append("0123456", 7);
    EXPECT_TRUE(buffer.accepts(3));
    EXPECT_FALSE(buffer.accepts(4));
    char out[4];
    EXPECT_EQ(buffer.take(out, 2), 2u);
    EXPECT_TRUE(buffer.accepts(5)) << "taken bytes make room";
    EXPECT_FALSE(buffer.accepts(6));
}

TEST(BodyBuffer, KeepsOrderAcrossPartialTakes) {
    ecshttp::BodyBuffer buffer(8);
    std::string in = "abcdefghijklmnopqrstuvwxyz", out;
    std::size_t next = 0;
    char piece[3];
    while (out.size() < in.size()) {
        std::size_t chunk = std::min<std::size_t>(5, in.size() - next);
        if (chunk > 0 && buffer.accepts(chunk)) {
            buffer.append(in.data() + next, chunk);
            next += chunk;
        }
        std::size_t n = buffer.take(piece, sizeof piece);
        out.append(piece, n);
    }
    EXPECT_EQ(out, in);
    EXPECT_EQ(buffer.size(), 0u);
}

} // namespace
