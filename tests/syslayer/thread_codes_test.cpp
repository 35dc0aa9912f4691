// SysThreadCreate's codes for the system's errors. This binary defines and
// exports DosCreateThread, so the layer calls it instead of libos2's and the
// test decides what the system answers.
#include <atomic>

#include <gtest/gtest.h>

#include "os2api.h"
#include "syslayer.h"

namespace {

APIRET scriptedAnswer = NO_ERROR;
uint32_t seenFlags = 0, seenStack = 0;

} // namespace

extern "C" __attribute__((visibility("default"))) APIRET DosCreateThread(TID *tid, PFNTHREAD, uintptr_t,
                                                                         uint32_t flags, uint32_t stackSize) {
    seenFlags = flags;
    seenStack = stackSize;
    if (scriptedAnswer == NO_ERROR)
        *tid = 42;
    return scriptedAnswer;
}

namespace {

void Nothing(uintptr_t) {}

TEST(SysThreadCreate, MapsTheSystemsErrors) {
    struct Case {
        APIRET system;
        uint32_t layer;
    };
    const Case cases[] = {
        {NO_ERROR, 0},
        {ERROR_NOT_ENOUGH_MEMORY, 2},
        {ERROR_INVALID_PARAMETER, 4},
        {ERROR_MAX_THRDS_REACHED, 4},
        {ERROR_INVALID_HANDLE, 4},
    };
    for (const Case &c : cases) {
        scriptedAnswer = c.system;
        uint32_t tid = 0;
        EXPECT_EQ(SysThreadCreate(&tid, Nothing, 0), c.layer) << "system error " << c.system;
        EXPECT_EQ(seenFlags, STACK_COMMITTED) << "starts at once, stack committed";
        EXPECT_EQ(seenStack, 32768u);
    }
}

} // namespace
