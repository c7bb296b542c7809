/*
 * Routes dates and monotonic time through the installed clock. The system clock reads the steady
 * and system clocks in seconds; the manual clock keeps elapsed seconds and a start date under a
 * mutex, and changes them only through advance() or setDate().
 */
#include "platform/core/Clock.h"

#include "platform/core/Installed.h"
#include "platform/core/RunLoop.h"

#include <chrono>

namespace core {

namespace {

// Never destroyed: threads may read the clock while the process exits.
Installed<Clock>& clocks() {
    static auto* installed = new Installed<Clock>(*new SystemClock());
    return *installed;
}

} // namespace

Date Date::now() {
    return Clock::current().date();
}

Clock& Clock::current() {
    return clocks().current();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    clocks().install(std::move(clock));
}

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Date SystemClock::date() const {
    using namespace std::chrono;
    return Date{duration<double>(system_clock::now().time_since_epoch()).count()};
}

ManualClock::ManualClock(Date start)
    : m_start(start) {}

double ManualClock::now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

Date ManualClock::date() const {
    std::lock_guard lock(m_mutex);
    return m_start.addingTimeInterval(m_now);
}

void ManualClock::setDate(Date date) {
    std::lock_guard lock(m_mutex);
    // Moves the start so that date() now returns date while now() stays as it was: with m_now at
    // 10, setDate(100) sets m_start to 90.
    m_start = date.addingTimeInterval(-m_now);
}

void ManualClock::advance(double seconds) {
    RunLoop& loop = RunLoop::main();
    // A negative step counts as zero, so time never goes back.
    const double target = now() + std::max(0.0, seconds);
    loop.runUntilIdle();
    // Each due timer is reached at its own fire time, in order; max keeps time from going back for
    // a timer that was already overdue.
    while (auto next = loop.nextFireTime()) {
        if (*next > target) break;
        {
            std::lock_guard lock(m_mutex);
            m_now = std::max(m_now, *next);
        }
        loop.runUntilIdle();
    }
    {
        std::lock_guard lock(m_mutex);
        m_now = target;
    }
    loop.runUntilIdle();
}

ManualClockScope::ManualClockScope()
    : m_clock(std::make_shared<ManualClock>()) {
    Clock::install(m_clock);
}

ManualClockScope::~ManualClockScope() {
    RunLoop::main().cancelAllTimers();
    Clock::install(nullptr);
}

} // namespace core
