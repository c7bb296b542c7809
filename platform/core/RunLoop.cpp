/*
 * Implements the main run loop as two block queues and a timer map under one mutex, with a
 * condition variable and an optional wake handler to rouse a sleeping loop. Producers on any
 * thread append under the lock and then call wake(). The loop thread takes out one item at a time
 * under the lock and runs it with the lock released, so a block may post, schedule or invalidate.
 * Each Timer records its map key so it can be unscheduled, and a one-shot timer settles a race
 * between firing and invalidate() by exchanging its atomic valid flag.
 */
#include "platform/core/RunLoop.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace core {

namespace {
// A repeating timer never fires more often than this, so runUntilIdle always ends.
constexpr double kMinimumInterval = 0.0001;
// Guards runUntilIdle against a block that posts itself forever.
constexpr std::size_t kMaximumBlocksPerIdleRun = 1'000'000;
} // namespace

void terminateForEscapedException(const char* where) noexcept {
    try {
        // A bare throw rethrows the exception being handled so its type can be told apart; outside
        // a catch, the language ends the process through std::terminate.
        throw;
    } catch (const std::exception& e) {
        log(where, ": a block threw \"", e.what(), "\"; ending the process");
    } catch (...) {
        log(where, ": a block threw an exception of unknown type; ending the process");
    }
    std::terminate();
}

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop(); // lives for the process; blocks may post during exit
    return *loop;
}

void RunLoop::bindToCurrentThread() {
    std::lock_guard lock(m_mutex);
    m_thread = std::this_thread::get_id();
}

bool RunLoop::isCurrentThread() const {
    std::lock_guard lock(m_mutex);
    return m_thread == std::this_thread::get_id();
}

void RunLoop::post(Block block) {
    {
        std::lock_guard lock(m_mutex);
        m_blocks.push_back(std::move(block));
    }
    wake();
}

void RunLoop::postToNextTurn(Block block) {
    {
        std::lock_guard lock(m_mutex);
        m_nextTurn.push_back(std::move(block));
    }
    wake();
}

bool RunLoop::hasWorkForNextTurn() const {
    std::lock_guard lock(m_mutex);
    return !m_nextTurn.empty() && !m_nextTurnHeld;
}

bool RunLoop::hasPostedBlocks() const {
    std::lock_guard lock(m_mutex);
    return !m_blocks.empty();
}

void RunLoop::holdNextTurn(bool held) {
    std::lock_guard lock(m_mutex);
    m_nextTurnHeld = held;
}

void RunLoop::setWakeHandler(std::function<void()> handler) {
    std::lock_guard lock(m_mutex);
    m_wakeHandler = std::move(handler);
}

void RunLoop::wake() {
    m_wake.notify_all();
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        // The handler is copied and called outside the lock, so it may post in turn. It is not
        // called on the loop's own thread, which is not waiting elsewhere.
        if (!m_wakeHandler || m_thread == std::this_thread::get_id()) return;
        handler = m_wakeHandler;
    }
    handler();
}

TimerPtr RunLoop::postAfter(double delay, Block block) {
    TimerPtr timer(new Timer(std::max(0.0, delay), false, [block = std::move(block)](Timer&) { block(); }));
    // A negative delay counts as zero, so the block runs in the next runUntilIdle().
    schedule(timer, Clock::current().now() + std::max(0.0, delay));
    return timer;
}

void RunLoop::schedule(const TimerPtr& timer, double fireTime) {
    {
        std::lock_guard lock(m_mutex);
        // The sequence number keeps keys unique, and timers due at the same time fire in the order
        // they were scheduled.
        auto key = std::make_pair(fireTime, m_sequence++);
        timer->m_key = key;
        m_timers.emplace(key, timer);
    }
    wake();
}

void RunLoop::unschedule(Timer* timer) {
    std::lock_guard lock(m_mutex);
    // m_key is empty once the timer has fired or been unscheduled, so a second call finds nothing
    // to erase.
    if (timer->m_key) {
        m_timers.erase(*timer->m_key);
        timer->m_key.reset();
    }
}

std::optional<double> RunLoop::nextFireTime() const {
    std::lock_guard lock(m_mutex);
    if (m_timers.empty()) return std::nullopt;
    return m_timers.begin()->first.first;
}

void RunLoop::cancelAllTimers() {
    std::map<std::pair<double, std::uint64_t>, TimerPtr> timers;
    {
        std::lock_guard lock(m_mutex);
        // The timers leave the member map under the lock, but the local map is destroyed after the
        // lock is released, so whatever their actions captured is destroyed without the lock held.
        timers.swap(m_timers);
        for (auto& [key, timer] : timers) {
            timer->m_key.reset();
            timer->m_valid = false;
        }
    }
}

// Runs the oldest posted block, else the earliest due timer. Returns false when nothing was ready.
bool RunLoop::runOne() {
    Block block;
    TimerPtr timer;
    double firedAt = 0;
    {
        std::lock_guard lock(m_mutex);
        // A posted block always goes before a due timer, so a steady stream of posts holds timers
        // back until the queue drains.
        if (!m_blocks.empty()) {
            block = std::move(m_blocks.front());
            m_blocks.pop_front();
        } else if (!m_timers.empty() && m_timers.begin()->first.first <= Clock::current().now()) {
            auto it = m_timers.begin();
            firedAt = it->first.first;
            timer = std::move(it->second);
            m_timers.erase(it);
            timer->m_key.reset();
        } else {
            return false;
        }
    }
    if (block) {
        invokeBlock(block, "main queue");
        return true;
    }
    if (timer->m_repeats) {
        // A repeating timer that was invalidated is dropped here and not rescheduled.
        if (!timer->isValid()) return true;
        // The next fire keeps the timer's rhythm; missed beats are skipped, not run in a burst.
        const double now = Clock::current().now();
        const double interval = std::max(timer->m_interval, kMinimumInterval);
        double next = firedAt + interval;
        // With interval 1 and a timer due at 10.0, a fire at 10.3 schedules 11.0. A fire at 12.5
        // finds 11.0 already past and schedules 13.5, skipping the beats at 11 and 12.
        if (next <= now) next = now + interval;
        // The timer is scheduled before its action runs, so an invalidate() from inside the action
        // removes this new entry.
        schedule(timer, next);
        // Invalidated from another thread meanwhile: it may have missed the schedule above.
        if (!timer->isValid()) {
            unschedule(timer.get());
            return true;
        }
        // The local TimerPtr keeps the timer alive through its action, even if the action
        // invalidates it and no one else holds it.
        invokeBlock([&] { timer->m_action(*timer); }, "main queue timer");
    } else {
        // Whoever turns the flag off first owns the end: this fire or an invalidate().
        if (!timer->m_valid.exchange(false, std::memory_order_acq_rel)) return true;
        // Moving the action out releases what it captured once this single fire has run.
        auto action = std::move(timer->m_action);
        invokeBlock([&] { action(*timer); }, "main queue timer");
    }
    return true;
}

std::size_t RunLoop::runUntilIdle() {
    {
        // What waited for this turn joins the queue; what it posts for the next turn waits again.
        std::lock_guard lock(m_mutex);
        // While the next turn is held, its blocks stay put, and runOne only looks at m_blocks.
        if (!m_nextTurnHeld) {
            m_blocks.insert(m_blocks.end(), std::make_move_iterator(m_nextTurn.begin()),
                            std::make_move_iterator(m_nextTurn.end()));
            m_nextTurn.clear();
        }
    }
    std::size_t count = 0;
    while (runOne()) {
        // Counts blocks and timer fires alike, so neither a block that reposts itself nor a fast
        // repeating timer can keep this call going forever.
        if (++count >= kMaximumBlocksPerIdleRun) {
            log("RunLoop: still busy after ", count, " blocks; leaving the rest for the next turn");
            break;
        }
    }
    return count;
}

void RunLoop::waitForWork(double deadline) {
    std::unique_lock lock(m_mutex);
    // Checking under the lock before waiting means a notify sent before the lock was taken is not
    // lost.
    if (!m_blocks.empty() || (!m_nextTurn.empty() && !m_nextTurnHeld) || m_stopRequested) return;
    double until = deadline;
    if (!m_timers.empty()) until = std::min(until, m_timers.begin()->first.first);
    const double wait = until - Clock::current().now();
    if (wait <= 0) return;
    // A spurious or early wake just returns, and callers loop and check again.
    m_wake.wait_for(lock, std::chrono::duration<double>(std::min(wait, 3600.0)));
}

void RunLoop::runFor(double seconds) {
    if (auto* manual = dynamic_cast<ManualClock*>(&Clock::current())) {
        // Under a ManualClock this call only advances the clock and runs nothing itself.
        manual->advance(seconds);
        return;
    }
    const double deadline = Clock::current().now() + seconds;
    while (Clock::current().now() < deadline) {
        runUntilIdle();
        waitForWork(deadline);
    }
    // Runs what fell due exactly at the deadline, after the last wait.
    runUntilIdle();
}

void RunLoop::run() {
    {
        std::lock_guard lock(m_mutex);
        // A stop() that comes before run() is forgotten here.
        m_stopRequested = false;
    }
    for (;;) {
        runUntilIdle();
        {
            std::lock_guard lock(m_mutex);
            // A stop() from a block, or from another thread, is seen after the current
            // runUntilIdle(). It is cleared so that a later run() starts afresh.
            if (m_stopRequested) {
                m_stopRequested = false;
                return;
            }
        }
        waitForWork(Clock::current().now() + 3600.0);
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
    }
    m_wake.notify_all();
}

Timer::Timer(double interval, bool repeats, Action action)
    : m_interval(interval)
    , m_repeats(repeats)
    , m_action(std::move(action)) {}

TimerPtr Timer::scheduledTimer(double interval, Repeats repeats, Action action) {
    // A negative interval becomes 0, and the first fire comes one interval from now.
    TimerPtr timer(new Timer(std::max(0.0, interval), repeats == Repeats::Yes, std::move(action)));
    RunLoop::main().schedule(timer, Clock::current().now() + timer->m_interval);
    return timer;
}

void Timer::invalidate() {
    // Only the caller that turns the flag off unschedules the timer. unschedule() takes the run
    // loop's lock, so this works from any thread.
    if (!m_valid.exchange(false, std::memory_order_acq_rel)) return;
    RunLoop::main().unschedule(this);
}

void Timer::fire() {
    if (!isValid()) return;
    // self keeps the timer alive while its action runs, even if the action drops the last other
    // reference.
    auto self = shared_from_this();
    if (!m_repeats) {
        // A one-shot timer is invalidated and taken off the schedule before its action runs, so
        // the run loop cannot fire it again.
        if (!m_valid.exchange(false, std::memory_order_acq_rel)) return;
        RunLoop::main().unschedule(this);
        auto action = std::move(m_action);
        action(*this);
        return;
    }
    // A repeating timer keeps its scheduled entry and next fire time.
    m_action(*this);
}

} // namespace core
