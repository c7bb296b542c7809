#include "platform/gfx/Parallel.h"

#include "platform/core/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(ParallelFor, EveryIndexOnce) {
    std::vector<std::atomic<int>> seen(1000);
    gfx::parallelFor(0, 1000, 7, [&](int from, int to) {
        for (int i = from; i < to; ++i)
            ++seen[i];
    });
    for (const auto& count : seen)
        EXPECT_EQ(count.load(), 1);
}

// A loop started by a low-priority worker runs every chunk at low priority, not on the normal
// workers.
TEST(ParallelFor, ALoopOnALowPriorityWorkerStaysThere) {
    std::atomic<int> chunks{0}, elsewhere{0};
    core::WorkerPool::shared().submit(
        [&] {
            gfx::parallelFor(0, 64, 1, [&](int, int) {
                ++chunks;
                if (core::WorkerPool::currentPriority() != core::WorkerPool::Priority::Low) ++elsewhere;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        },
        core::WorkerPool::Priority::Low);
    core::WorkerPool::shared().waitIdle();
    EXPECT_GT(chunks.load(), 0);
    EXPECT_EQ(elsewhere.load(), 0);
}

// A throwing body ends the process, as a throwing block on any queue does, instead of leaving the
// caller waiting for a chunk that never finishes.
TEST(ParallelForDeathTest, ThrowingBodyEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(gfx::parallelFor(0, 64, 1,
                                  [](int from, int) {
                                      if (from >= 32) throw std::runtime_error("bad row");
                                  }),
                 "parallelFor: a block threw \"bad row\"");
}
