#include "platform/core/Memory.h"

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
