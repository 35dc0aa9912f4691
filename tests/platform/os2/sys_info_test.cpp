// DosQuerySysInfo: the millisecond count and the argument checks.
#include <algorithm>
#include <ctime>
#include <iterator>
#include <ostream>

#include <gtest/gtest.h>

#include "os2api.h"

namespace {

// Compares the system's millisecond count with the boot clock and checks how bad queries are
// refused. The clock helper cuts its reading to 32 bits in the same way as the count, so that two
// readings can bracket a query. The error cases are a table run through one parameterized test,
// which also checks that the buffer is left alone.
uint32_t BootClockMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Widened before multiplying, then cut to the low 32 bits: 4294968 seconds give 4294968000 ms,
    // which becomes 704.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000u);
}

TEST(SysInfo, MsCountIsTheBootClockCutTo32Bits) {
    // The count wraps with the low 32 bits of the boot clock in ms: it lies
    // between two readings taken around it, in unsigned (wrapping) terms.
    uint32_t before = BootClockMs();
    uint32_t count = 0;
    ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &count, sizeof count), NO_ERROR);
    uint32_t after = BootClockMs();
    // Differences survive a wrap. With before 0xFFFFFFF0, count 5 and after 10 they are 21 and 26,
    // although count is smaller than before.
    EXPECT_LE(static_cast<uint32_t>(count - before), static_cast<uint32_t>(after - before));
}

TEST(SysInfo, MsCountWritesFourBytesAnywhere) {
    unsigned char buffer[8];
    // The query fills bytes 1 to 4, so bytes 0 and 5 keep the pattern unless it writes too much.
    std::fill(std::begin(buffer), std::end(buffer), 0xAB);
    ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, buffer + 1, 4), NO_ERROR); // unaligned
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(buffer[5], 0xAB);
}

struct BadQuery {
    const char *name;
    uint32_t first, last, size;
    bool nullBuffer;
    APIRET expected;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const BadQuery &q, std::ostream *out) { *out << q.name; }

class SysInfoErrors : public testing::TestWithParam<BadQuery> {};

TEST_P(SysInfoErrors, AreOs2ErrorNumbers) {
    const BadQuery &q = GetParam();
    uint32_t buffer[4] = {0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF};
    EXPECT_EQ(DosQuerySysInfo(q.first, q.last, q.nullBuffer ? nullptr : buffer, q.size), q.expected);
    EXPECT_EQ(buffer[0], 0xDEADBEEFu) << "nothing is written on an error";
}

// The range from 14 to 15 starts at a known index and must still write nothing. Sizes 3 and 0 fall
// short of the four bytes of one value and get an error of their own.
const BadQuery kBadQueries[] = {
    {"IndexZero", 0, 0, 4, false, ERROR_INVALID_PARAMETER},
    {"IndexBelow", 13, 13, 4, false, ERROR_INVALID_PARAMETER},
    {"IndexAbove", 15, 15, 4, false, ERROR_INVALID_PARAMETER},
    {"RangeIntoUnknown", 14, 15, 8, false, ERROR_INVALID_PARAMETER},
    {"FirstAfterLast", 14, 13, 8, false, ERROR_INVALID_PARAMETER},
    {"HugeIndex", 0xFFFFFFFF, 0xFFFFFFFF, 4, false, ERROR_INVALID_PARAMETER},
    {"NullBuffer", 14, 14, 4, true, ERROR_INVALID_PARAMETER},
    {"BufferTooSmall", 14, 14, 3, false, ERROR_BUFFER_OVERFLOW},
    {"NoBuffer", 14, 14, 0, false, ERROR_BUFFER_OVERFLOW},
};

INSTANTIATE_TEST_SUITE_P(Table, SysInfoErrors, testing::ValuesIn(kBadQueries),
                         [](const testing::TestParamInfo<BadQuery> &info) { return info.param.name; });

} // namespace
