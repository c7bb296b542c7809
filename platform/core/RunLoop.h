#pragma once
// The main run loop: one thread (the main thread) runs posted blocks, timers and delayed blocks in
// order. Posting is safe from any thread. The window host calls run(); tests call runUntilIdle()
// or advance a ManualClock, which drives the timers here.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace core {

using Block = std::function<void()>;

// One policy for an exception that escapes a block, wherever the block runs: on the main run loop
// (posted blocks and timer actions), on the worker pool, on a serial queue and in a parallel loop.
// The exception is a fault of that block, and going on would leave its work half done with nobody
// told (a completion never called, a caller waiting forever), so it is logged with `where` and
// what it says, and the process ends through std::terminate(). Code that expects an exception
// catches it inside its block.
[[noreturn]] void terminateForEscapedException(const char* where) noexcept; // call inside a catch
template <class F> void invokeBlock(F&& block, const char* where) noexcept {
    try {
        block();
    } catch (...) {
        terminateForEscapedException(where);
    }
}

class Timer;
using TimerPtr = std::shared_ptr<Timer>;

class RunLoop {
public:
    static RunLoop& main();

    // The thread that runs this loop; the first thread to ask for main() unless rebound.
    void bindToCurrentThread();
    bool isCurrentThread() const;

    // Runs block on this loop's thread after everything posted before it.
    void post(Block block);
    // Runs block once, delay seconds from now (by Clock::current()); the returned timer cancels it.
    TimerPtr postAfter(double delay, Block block);
    // Runs block in the loop's next turn: not in the runUntilIdle() under way but in a later one,
    // after the window has drawn the frame this turn made.
    void postToNextTurn(Block block);
    // Whether a block waits for the next turn and may run (the window's loop then does not sleep).
    bool hasWorkForNextTurn() const;
    // Whether a posted block waits to run. One posted on the loop's own thread after its
    // runUntilIdle (by the layout of the frame the window draws) wakes no event wait, so the
    // window's loop asks this before it sleeps.
    bool hasPostedBlocks() const;
    // The window holds the next turn back while a frame is due but not drawn yet (animations draw
    // at the display's pace), so that frame comes first.
    void holdNextTurn(bool held);

    // Runs every block and timer that is ready now, including those they post, until none is.
    // Returns how many ran.
    std::size_t runUntilIdle();
    // Runs for the given time: waits on the system clock, or advances an installed ManualClock.
    void runFor(double seconds);
    // Runs until stop() is called (the window host's loop).
    void run();
    void stop();

    // Called (on the posting thread) whenever a block or timer arrives from another thread than
    // the loop's, so a loop that sleeps elsewhere (the window host's event wait) can wake up.
    void setWakeHandler(std::function<void()> handler);

    // The earliest fire time of a scheduled timer, in Clock::current() seconds.
    std::optional<double> nextFireTime() const;
    // Drops every scheduled timer (tests, between cases).
    void cancelAllTimers();

private:
    friend class Timer;
    RunLoop() = default;

    void schedule(const TimerPtr& timer, double fireTime);
    void unschedule(Timer* timer);
    bool runOne();
    void waitForWork(double deadline);
    void wake();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Block> m_blocks;
    std::deque<Block> m_nextTurn;
    bool m_nextTurnHeld = false;
    // Ordered by fire time, then by scheduling order.
    std::map<std::pair<double, std::uint64_t>, TimerPtr> m_timers;
    std::uint64_t m_sequence = 0;
    std::thread::id m_thread = std::this_thread::get_id();
    bool m_stopRequested = false;
    std::function<void()> m_wakeHandler;
};

// A one-shot or repeating timer on the main run loop. The run loop keeps a scheduled timer alive
// until it is invalidated or (one-shot) has fired; the caller may keep the pointer to invalidate it.
// invalidate() and isValid() are safe from any thread (the flag is atomic, the schedule is the run
// loop's, under its lock); a fire already under way on the main thread may still run the action
// once. fire() belongs to the main thread.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Action = std::function<void(Timer&)>;
    enum class Repeats { No, Yes };

    [[nodiscard("keep the timer to invalidate it")]] static TimerPtr
    scheduledTimer(double interval, Repeats repeats, Action action);

    void invalidate();
    bool isValid() const { return m_valid.load(std::memory_order_acquire); }
    double timeInterval() const { return m_interval; }
    // Runs the action now; a repeating timer keeps its schedule, a one-shot one is invalidated.
    void fire();

private:
    friend class RunLoop;
    Timer(double interval, bool repeats, Action action);

    double m_interval;
    bool m_repeats;
    Action m_action;
    std::atomic<bool> m_valid{true};
    std::optional<std::pair<double, std::uint64_t>> m_key; // guarded by the run loop's mutex
};

} // namespace core
