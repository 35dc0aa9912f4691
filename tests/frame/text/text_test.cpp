#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text.h"

namespace {

struct CopyCase {
    const char *name;
    const char *src;
    std::size_t n;    // bytes of src to take (SIZE_MAX: all)
    std::size_t size; // destination size
    const char *expected;
};

void PrintTo(const CopyCase &c, std::ostream *out) {
    *out << c.name;
}

class TextCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(TextCopyTest, CutsAndTerminates) {
    const CopyCase &c = GetParam();
    char dst[16];
    std::memset(dst, 'x', sizeof dst);
    std::size_t stored = TextCopyN(dst, c.size, c.src, c.n);
    EXPECT_STREQ(dst, c.expected);
    EXPECT_EQ(stored, std::strlen(c.expected));
    // Nothing is written past the given size.
    for (std::size_t i = c.size; i < sizeof dst; ++i)
        EXPECT_EQ(dst[i], 'x') << "byte " << i;
}

const CopyCase copyCases[] = {
    {"fits", "abc", SIZE_MAX, 8, "abc"},
    {"exactly_size_minus_one", "abcdefg", SIZE_MAX, 8, "abcdefg"},
    {"one_too_long", "abcdefgh", SIZE_MAX, 8, "abcdefg"},
    {"size_one_gives_empty", "abc", SIZE_MAX, 1, ""},
    {"count_stops_before_terminator", "abcdef", 3, 8, "abc"},
    {"terminator_stops_before_count", "ab", 5, 8, "ab"},
    {"count_and_size_both_cut", "abcdef", 5, 4, "abc"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextCopyTest, ::testing::ValuesIn(copyCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TextCopy, SizeZeroWritesNothing) {
    char dst[2] = {'x', 'x'};
    EXPECT_EQ(TextCopy(dst, 0, "abc"), 0u);
    EXPECT_EQ(dst[0], 'x');
}

TEST(TextAppend, AppendsAndCuts) {
    char dst[8] = "ab";
    EXPECT_EQ(TextAppend(dst, sizeof dst, "cd"), 4u);
    EXPECT_STREQ(dst, "abcd");
    EXPECT_EQ(TextAppend(dst, sizeof dst, "efghij"), 7u);
    EXPECT_STREQ(dst, "abcdefg");
    EXPECT_EQ(TextAppend(dst, sizeof dst, "z"), 7u);
    EXPECT_STREQ(dst, "abcdefg");
}

TEST(TextFormat, ReturnsStoredLengthWhenCut) {
    char dst[8];
    EXPECT_EQ(TextFormat(dst, sizeof dst, "%d%s", -3, "C"), 3u);
    EXPECT_STREQ(dst, "-3C");
    EXPECT_EQ(TextFormat(dst, sizeof dst, "%s, %s", "north-east", "3 m/sec"), 7u);
    EXPECT_STREQ(dst, "north-e");
    EXPECT_EQ(TextFormat(dst, 1, "%u", 42u), 0u);
    EXPECT_STREQ(dst, "");
}

// The room is filled to its end; a text that fills it has no terminator
// inside it, and nothing behind the room is touched.
TEST(TextFill, ZeroFillsTheRestOfTheRoom) {
    char dst[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(TextFill(dst, 5, "ab"), 2u);
    EXPECT_EQ(std::string(dst, 6), std::string("ab\0\0\0x", 6));
    EXPECT_EQ(TextFill(dst, 5, "abcdefg"), 5u);
    EXPECT_EQ(std::string(dst, 6), "abcdex");
    EXPECT_EQ(TextFill(dst, 0, "abc"), 0u);
    EXPECT_EQ(dst[0], 'a');
}

} // namespace

// Only a UTF-8 text's cut last character goes; windows-1251 and broken
// texts stay whole.
TEST(TextDropCutCharacter, DropsOnlyTheStartOfACutUtf8Character) {
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {"\u0431\u0431\xD1", "\u0431\u0431"},            // a two-byte letter cut after its lead
        {"a\u0431\xE2\x82", "a\u0431"},                   // a three-byte sign cut after two
        {"\u0431\u0431", "\u0431\u0431"},                  // whole
        {"40\xD1", "40\xD1"},                              // ASCII and a lone lead: windows-1251's "C"
        {"\xEE\xE1\xEB\xE0\xF7\xED\xEE", "\xEE\xE1\xEB\xE0\xF7\xED\xEE"}, // windows-1251 words
        {"\xD1" "a\u0431\xD1", "\xD1" "a\u0431\xD1"},          // broken before the end: not UTF-8
        {"", ""},
    };
    for (const Case &c : cases) {
        char text[64];
        TextCopy(text, sizeof text, c.text.c_str());
        EXPECT_EQ(TextDropCutCharacter(text), c.expected.size()) << c.text;
        EXPECT_EQ(std::string(text), c.expected) << c.text;
    }
}
