/*
 * Exercises the main run loop, delayed blocks and timers under a manual clock, posting from other
 * threads, worker pool wake-ups, serial queues and low-priority workers. Blocks posted with
 * dispatchMain or postToNextTurn run only when a test drains the loop with runUntilIdle or runFor,
 * or when ManualClockScope's advance runs them. Under that scope, delayed blocks and timers fire
 * only as advance moves the clock past their times. Every test uses the one RunLoop::main(), so
 * each drains what it posts before it ends.
 */
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace core;

// Block 4 is posted while block 1 runs, yet still runs in the same drain after 2 and 3;
// runUntilIdle returns how many blocks it ran, here 4.
TEST(RunLoop, BlocksRunInPostingOrderIncludingThosePostedWhileRunning) {
    std::vector<int> order;
    dispatchMain([&] {
        order.push_back(1);
        dispatchMain([&] { order.push_back(4); });
    });
    dispatchMain([&] { order.push_back(2); });
    dispatchMain([&] { order.push_back(3); });
    EXPECT_EQ(RunLoop::main().runUntilIdle(), 4u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(RunLoop, ABlockForTheNextTurnWaitsOutTheTurnUnderWay) {
    std::vector<int> order;
    dispatchMain([&] {
        order.push_back(1);
        RunLoop::main().postToNextTurn([&] {
            order.push_back(3);
            RunLoop::main().postToNextTurn([&] { order.push_back(4); });
        });
        dispatchMain([&] { order.push_back(2); });
    });
    // Next-turn blocks wait out the current drain: this one runs only blocks 1 and 2, then each
    // later drain runs one turn, and block 4, posted from block 3, waits for the drain after that.
    EXPECT_EQ(RunLoop::main().runUntilIdle(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(RunLoop::main().hasWorkForNextTurn());
    EXPECT_EQ(RunLoop::main().runUntilIdle(), 1u);
    EXPECT_EQ(RunLoop::main().runUntilIdle(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(RunLoop::main().hasWorkForNextTurn());

    // A window waiting to draw a frame holds the next turn back until that frame is drawn.
    bool ran = false;
    RunLoop::main().postToNextTurn([&] { ran = true; });
    // While held, pending next-turn work is neither reported nor run by a drain.
    RunLoop::main().holdNextTurn(true);
    EXPECT_FALSE(RunLoop::main().hasWorkForNextTurn());
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(ran);
    RunLoop::main().holdNextTurn(false);
    EXPECT_TRUE(RunLoop::main().hasWorkForNextTurn());
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(ran);

    // Time passing runs the turns it holds.
    ManualClockScope time;
    ran = false;
    RunLoop::main().postToNextTurn([&] { ran = true; });
    // Advancing by zero seconds still runs the pending next-turn block.
    time.advance(0);
    EXPECT_TRUE(ran);
}

TEST(RunLoop, DelayedBlockFiresAtItsManualClockTime) {
    ManualClockScope time;
    std::vector<double> firedAt;
    // Posted out of order; they fire by due time, and now() inside each reads its own due time,
    // not the end of the advance.
    dispatchMainAfter(0.5, [&] { firedAt.push_back(time.clock().now()); });
    dispatchMainAfter(0.1, [&] { firedAt.push_back(time.clock().now()); });
    time.advance(0.09);
    EXPECT_TRUE(firedAt.empty());
    time.advance(1.0);
    EXPECT_EQ(firedAt, (std::vector<double>{0.1, 0.5}));
}

TEST(RunLoop, CancelledDelayedBlockNeverRuns) {
    ManualClockScope time;
    bool ran = false;
    // The returned handle is what lets a delayed block be cancelled before it runs.
    auto handle = dispatchMainAfter(0.5, [&] { ran = true; });
    handle->invalidate();
    time.advance(1.0);
    EXPECT_FALSE(ran);
}

TEST(RunLoop, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
    ManualClockScope time;
    std::vector<double> fires;
    auto timer = Timer::scheduledTimer(10.0, Timer::Repeats::Yes,
                                       [&](Timer&) { fires.push_back(time.clock().now()); });
    // 35 seconds covers the fires at 10, 20 and 30; the next one at 40 is not reached.
    time.advance(35.0);
    EXPECT_EQ(fires, (std::vector<double>{10.0, 20.0, 30.0}));
    timer->invalidate();
    time.advance(100.0);
    EXPECT_EQ(fires.size(), 3u);
    EXPECT_FALSE(timer->isValid());
}

TEST(RunLoop, TimerMayInvalidateItselfFromItsOwnAction) {
    ManualClockScope time;
    int count = 0;
    // Without the invalidate on the third fire, 10 seconds at a 0.1-second interval would fire
    // about 100 times.
    auto timer = Timer::scheduledTimer(0.1, Timer::Repeats::Yes, [&](Timer& t) {
        if (++count == 3) t.invalidate();
    });
    time.advance(10.0);
    EXPECT_EQ(count, 3);
}

TEST(RunLoop, OneShotTimerIsInvalidAfterFiringAndFireRunsItEarly) {
    ManualClockScope time;
    int count = 0;
    auto timer = Timer::scheduledTimer(1.0, Timer::Repeats::No, [&](Timer&) { ++count; });
    // fire runs the action before its 1.0-second time and, being one-shot, leaves the timer
    // invalid, so the later advance does not run it again.
    timer->fire();
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(timer->isValid());
    time.advance(2.0);
    EXPECT_EQ(count, 1);
}

TEST(RunLoop, ManualClockDatesAdvanceWithTheClock) {
    ManualClockScope time;
    const Date start = Date::now();
    // Date::now follows the manual clock, so one day of advance shows as exactly 86400 seconds.
    time.advance(86400);
    EXPECT_DOUBLE_EQ(Date::now().timeIntervalSince(start), 86400);
}

TEST(RunLoop, PostingFromWorkerThreadsIsSafeAndEveryBlockRunsOnTheMainThread) {
    std::atomic<int> offMain{0};
    int ran = 0;
    // 8 threads times 200 posts gives 1600 blocks. ran is a plain int because it is touched only
    // by blocks on the main thread; offMain counts any block that ran elsewhere.
    constexpr int kThreads = 8, kPerThread = 200;
    for (int t = 0; t < kThreads; ++t) {
        dispatchBackground([&] {
            for (int i = 0; i < kPerThread; ++i)
                dispatchMain([&] {
                    if (!isMainThread()) ++offMain;
                    ++ran;
                });
        });
    }
    // Waiting for the workers first ensures every post has been made before the single drain.
    WorkerPool::shared().waitIdle();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(ran, kThreads * kPerThread);
    EXPECT_EQ(offMain.load(), 0);
}

TEST(RunLoop, RunForOnTheSystemClockWakesForAPostFromAnotherThread) {
    bool ran = false;
    // The post from another thread must not stop runFor from running until the 0.02-second block
    // fires within its 0.05 seconds on the real clock.
    std::thread poster([] { dispatchMain([] {}); });
    dispatchMainAfter(0.02, [&] { ran = true; });
    RunLoop::main().runFor(0.05);
    poster.join();
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(ran);
}

// Workers that have just finished watch the queue instead of being woken; blocks beyond what
// they can take must still wake sleeping workers, whether the others are watching or asleep, and
// whether the blocks come one by one or as copies queued at once (low-priority ones too).
TEST(WorkerPool, BlocksBeyondTheWatchingWorkersWakeSleepingOnes) {
    constexpr int kWorkers = 3;
    WorkerPool pool(kWorkers);
    for (int round = 0; round < 60; ++round) {
        // Every worker asleep, or (in odd rounds) the one that ran a block watching, the others asleep.
        std::this_thread::sleep_for(3 * WorkerPool::kWatch);
        // In odd rounds one worker has just run a block and is watching, while the other two
        // sleep.
        if (round % 2) {
            pool.submit([] {});
            pool.waitIdle();
        }
        // Each block waits for all of them to be running at once: one left in the queue fails.
        std::atomic<int> arrived{0};
        std::atomic<bool> together{true};
        auto block = [&] {
            arrived.fetch_add(1);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // Each copy spins until all three are running at once, so a block left waiting in the
            // queue times out after 10 seconds and clears together.
            while (arrived.load() < kWorkers)
                if (std::chrono::steady_clock::now() > until) {
                    together = false;
                    break;
                }
        };
        // round % 3 picks the submission path and round % 2 the sleeping state, so the 60 rounds
        // cover all six combinations.
        switch (round % 3) {
        case 0:
            for (int i = 0; i < kWorkers; ++i)
                pool.submit(block);
            break;
        case 1:
            pool.submitCopies(block, kWorkers);
            break;
        default:
            pool.submitCopies(block, kWorkers, WorkerPool::Priority::Low);
            break;
        }
        pool.waitIdle();
        ASSERT_TRUE(together.load()) << "round " << round;
        EXPECT_EQ(arrived.load(), kWorkers) << "round " << round;
    }
}

TEST(SerialQueue, RunsBlocksOneAtATimeInOrder) {
    SerialQueue queue;
    std::vector<int> order;
    std::atomic<int> inside{0};
    bool overlapped = false;
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            // A nonzero count on entry means another block is still inside, which serial running
            // must rule out.
            if (inside.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            inside.fetch_sub(1);
        });
    queue.waitIdle();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
}

// The low-priority queue's workers run nicer than the main thread and the normal workers, and know
// their priority; waiting for the pool waits for both kinds of work.
TEST(WorkerPool, LowPriorityWorkersRunBelowTheOthers) {
    auto niceness = [] {
        // errno is cleared because getpriority can return -1 as a valid niceness.
        errno = 0;
        return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    };
    struct Seen {
        // -100 lies outside the valid niceness range, so an unset value cannot pass for a real
        // one.
        std::atomic<int> nice{-100};
        std::atomic<bool> low{false};
        std::atomic<bool> done{false};
    } low, normal;
    auto look = [&](Seen& seen) {
        return [&seen, &niceness] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            seen.nice = niceness();
            seen.low = WorkerPool::currentPriority() == WorkerPool::Priority::Low;
            seen.done = true;
        };
    };
    SerialQueue lowQueue(WorkerPool::Priority::Low);
    lowQueue.async(look(low));
    SerialQueue normalQueue;
    normalQueue.async(look(normal));
    // Waiting on the shared pool waits for the blocks of both queues.
    WorkerPool::shared().waitIdle();
    EXPECT_TRUE(low.done && normal.done);

    const int mainNice = niceness();
    EXPECT_EQ(normal.nice.load(), mainNice);
    // At niceness 19, the highest, the low-priority workers cannot run any nicer, so the
    // comparison is skipped.
    if (mainNice < 19) EXPECT_GT(low.nice.load(), mainNice);
    EXPECT_TRUE(low.low);
    EXPECT_FALSE(normal.low);
    EXPECT_EQ(WorkerPool::currentPriority(), WorkerPool::Priority::Normal);
}
