#include "platform/core/Clock.h"

#include "platform/core/RunLoop.h"

#include <atomic>
#include <chrono>

namespace core {

namespace {

std::shared_ptr<Clock>& installedClock() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
std::atomic<Clock*> g_current{nullptr};

} // namespace

Date Date::now() {
    return Clock::current().date();
}

Clock& Clock::current() {
    Clock* clock = g_current.load(std::memory_order_acquire);
    if (!clock) {
        clock = installedClock().get();
        g_current.store(clock, std::memory_order_release);
    }
    return *clock;
}

void Clock::install(std::shared_ptr<Clock> clock) {
    installedClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
    g_current.store(installedClock().get(), std::memory_order_release);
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
