#include "platform/core/Clock.h"

#include "platform/core/RunLoop.h"

#include <atomic>
#include <chrono>
#include <vector>

namespace core {

namespace {

// Other threads read the current clock through the plain reference current() returns, at any
// moment. So a clock, once installed, is never destroyed: install() keeps every clock it was given
// for the rest of the process, and swapping one in is a single atomic store.
std::atomic<Clock*> g_current{nullptr};

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

std::mutex& installMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::shared_ptr<Clock>>& installedClocks() {
    static std::vector<std::shared_ptr<Clock>> clocks;
    return clocks;
}

} // namespace

Date Date::now() {
    return Clock::current().date();
}

Clock& Clock::current() {
    Clock* clock = g_current.load(std::memory_order_acquire);
    return clock ? *clock : systemClock();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(installMutex());
    Clock* installed = clock.get();
    if (clock) installedClocks().push_back(std::move(clock));
    g_current.store(installed, std::memory_order_release);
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
    m_start = date.addingTimeInterval(-m_now);
}

void ManualClock::advance(double seconds) {
    RunLoop& loop = RunLoop::main();
    const double target = now() + std::max(0.0, seconds);
    loop.runUntilIdle();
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
