#pragma once
// The one source of time. Every timer, delay, animation and date of the application asks
// Clock::current(). The system clock is installed by default; tests install a ManualClock and
// advance it, which fires the main run loop's timers and delayed blocks at their exact times.

#include <memory>
#include <mutex>

namespace core {

// A moment in calendar time, as seconds since 1970-01-01 00:00:00 UTC.
struct Date {
    double timeIntervalSince1970 = 0;

    static Date now();
    static Date fromReferenceDate(double secondsSince2001) { return {secondsSince2001 + 978307200.0}; }
    double timeIntervalSinceReferenceDate() const { return timeIntervalSince1970 - 978307200.0; }
    double timeIntervalSince(Date other) const { return timeIntervalSince1970 - other.timeIntervalSince1970; }
    Date addingTimeInterval(double seconds) const { return {timeIntervalSince1970 + seconds}; }

    auto operator<=>(const Date&) const = default;
};

class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic seconds; only differences mean anything.
    virtual double now() const = 0;
    // Calendar time.
    virtual Date date() const = 0;

    // Safe from any thread. The reference stays valid for the rest of the process.
    static Clock& current();
    // Installs a clock for the whole process (tests); nullptr puts the system clock back. Safe
    // while other threads use the clock they had: an installed clock is kept until the process
    // ends, so replacing it never destroys an object another thread may be reading.
    static void install(std::shared_ptr<Clock> clock);
};

class SystemClock final : public Clock {
public:
    double now() const override;
    Date date() const override;
};

// Time that moves only when told. advance() steps to each due timer of the main run loop in turn,
// runs what became due there, and ends at the target time with the run loop idle.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = Date{1765000000.0});

    double now() const override;
    Date date() const override;

    void advance(double seconds);
    void setDate(Date date);

private:
    mutable std::mutex m_mutex;
    double m_now = 0;
    Date m_start;
};

// Installs a fresh ManualClock for the lifetime of the scope.
class ManualClockScope {
public:
    ManualClockScope();
    ~ManualClockScope();
    ManualClockScope(const ManualClockScope&) = delete;
    ManualClockScope& operator=(const ManualClockScope&) = delete;

    ManualClock& clock() { return *m_clock; }
    void advance(double seconds) { m_clock->advance(seconds); }

private:
    std::shared_ptr<ManualClock> m_clock;
};

} // namespace core
