// Shared objects used from several threads at once: the installed clock and random source, timers
// invalidated off the main thread, observations ended while another thread delivers to them, and
// the one behaviour for an exception that escapes a block. Run under ThreadSanitizer by tools/tsan.

#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace core;
using namespace std::chrono_literals;

TEST(SharedSources, InstallingWhileOtherThreadsReadIsSafe) {
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            // The reference may belong to a clock or source that is replaced right after.
            Clock& clock = Clock::current();
            RandomSource& random = RandomSource::shared();
            std::this_thread::yield();
            if (clock.now() >= 0 && random.uniform(10) < 10) ++reads;
        }
    });
    for (int i = 0; i < 200 || reads.load() < 100; ++i) {
        Clock::install(std::make_shared<ManualClock>());
        RandomSource::install(std::make_shared<SeededRandom>(i));
        Clock::install(nullptr);
        RandomSource::install(nullptr);
    }
    stop = true;
    reader.join();
    EXPECT_NE(dynamic_cast<SystemClock*>(&Clock::current()), nullptr);
    EXPECT_NE(dynamic_cast<SystemRandom*>(&RandomSource::shared()), nullptr);
}

TEST(Timers, InvalidatedFromAnotherThreadNeverFireAgain) {
    ManualClockScope time;
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> fires{0};
        auto repeating = Timer::scheduledTimer(0.01, Timer::Repeats::Yes, [&](Timer&) { ++fires; });
        auto once = dispatchMainAfter(0.01, [&] { ++fires; });
        std::thread other([&] {
            repeating->invalidate();
            once->invalidate();
        });
        // The main thread fires due timers while the other thread invalidates them.
        time.advance(0.01);
        other.join();
        const int seen = fires.load();
        EXPECT_LE(seen, 2);
        EXPECT_FALSE(repeating->isValid());
        EXPECT_FALSE(once->isValid());
        time.advance(1);
        EXPECT_EQ(fires.load(), seen);
    }
}

TEST(NotificationCenter, EndingAnObservationWaitsForADeliveryOnAnotherThread) {
    auto& center = NotificationCenter::defaultCenter();
    // What the handler touches lives as long as its owner, as a member would.
    struct Owner {
        std::atomic<bool> alive{true};
        std::atomic<bool> entered{false};
        std::atomic<bool> touchedAfterEnd{false};
        Observation observation;
    };
    auto owner = std::make_unique<Owner>();
    Owner* raw = owner.get();
    raw->observation = center.addObserver("slow", nullptr, [raw](const Notification&) {
        raw->entered = true;
        std::this_thread::sleep_for(50ms);
        if (!raw->alive) raw->touchedAfterEnd = true;
    });
    std::thread poster([&] { center.post("slow"); });
    while (!raw->entered)
        std::this_thread::yield();
    // Ends while the handler runs on the poster's thread: reset() returns only after it finished.
    raw->observation.reset();
    raw->alive = false;
    poster.join();
    EXPECT_FALSE(raw->touchedAfterEnd);
    owner.reset();
    center.post("slow"); // nothing left to deliver to
}

TEST(NotificationCenter, AHandlerMayEndItsOwnObservation) {
    auto& center = NotificationCenter::defaultCenter();
    int count = 0;
    Observation observation;
    observation = center.addObserver("once", nullptr, [&](const Notification&) {
        ++count;
        observation.reset(); // must not wait for itself
    });
    center.post("once");
    center.post("once");
    EXPECT_EQ(count, 1);
}

// An exception that escapes a block ends the process, wherever the block runs.
TEST(EscapedExceptionsDeathTest, EndTheProcessOnEveryQueue) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto thrower = [] { throw std::runtime_error("broken block"); };
    EXPECT_DEATH(
        {
            dispatchMain(thrower);
            RunLoop::main().runUntilIdle();
        },
        "main queue: a block threw \"broken block\"");
    EXPECT_DEATH(
        {
            ManualClockScope time;
            dispatchMainAfter(1, thrower);
            time.advance(1);
        },
        "main queue timer: a block threw \"broken block\"");
    EXPECT_DEATH(
        {
            dispatchBackground(thrower);
            WorkerPool::shared().waitIdle();
        },
        "background queue: a block threw \"broken block\"");
    EXPECT_DEATH(
        {
            SerialQueue queue;
            queue.async([] { throw 42; });
            queue.waitIdle();
        },
        "serial queue: a block threw an exception of unknown type");
}
