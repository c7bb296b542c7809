#include "platform/core/Memory.h"

#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"

#include <gtest/gtest.h>

#include <cstring>

// Blocks on large pages are counted while in use, at their mapped size (whole 2 MB pages), also
// when a block kept for reuse is handed out again; small blocks come from the heap and are not.
TEST(LargeBlocks, AreCountedWhileInUse) {
    const size_t before = core::largeBytesInUse();
    void* small = core::allocateLarge(core::kLargeBlock - 1);
    EXPECT_EQ(core::largeBytesInUse(), before);
    const size_t bytes = core::kLargeBlock + 1;
    const size_t mapped = core::kLargeBlock + (size_t(2) << 20);
    for (int round = 0; round < 2; ++round) {
        void* large = core::allocateLarge(bytes);
        std::memset(large, 1, bytes);
        EXPECT_EQ(core::largeBytesInUse(), before + mapped) << "round " << round;
        core::freeLarge(large, bytes);
        EXPECT_EQ(core::largeBytesInUse(), before) << "round " << round;
    }
    core::freeLarge(small, core::kLargeBlock - 1);
}

// Freed large blocks stay mapped for reuse while the user works; once no input has come for the
// quiet time they go back to the system (the heap's free pages with them). More input restarts the
// wait, and with no input at all nothing is given back.
TEST(LargeBlocks, GoBackToTheSystemOnceInputHasBeenQuiet) {
    core::ManualClockScope time;
    const size_t bytes = core::kLargeBlock + 1;
    core::freeLarge(core::allocateLarge(bytes), bytes);
    const size_t kept = core::largeBytesKept();
    ASSERT_GT(kept, 0u);

    core::noteActivity();
    time.advance(core::kQuietSeconds - 1);
    core::noteActivity();
    time.advance(core::kQuietSeconds - 1);
    EXPECT_EQ(core::largeBytesKept(), kept);
    time.advance(1);
    core::WorkerPool::shared().waitIdle();
    EXPECT_EQ(core::largeBytesKept(), 0u);

    core::freeLarge(core::allocateLarge(bytes), bytes);
    time.advance(3 * core::kQuietSeconds);
    core::WorkerPool::shared().waitIdle();
    EXPECT_EQ(core::largeBytesKept(), kept);
}
