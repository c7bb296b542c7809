/*
 * Moves one scroll axis as a closed-form function of the seconds since the motion began: standing
 * still, an exponential decay towards a target, or a critically damped spring. A decay whose
 * target lies past an edge switches at the moment it crosses that edge to a spring that starts
 * with the decay's position and velocity there. Callers sample position and velocity at any
 * elapsed time and ask isFinished to decide when to stop. A motion still running after
 * kLongestMotion seconds counts as finished.
 */
#include "platform/ui/scroll/ScrollAxisMotion.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// A motion that has not come to rest by then is put there.
constexpr double kLongestMotion = 10;

} // namespace

ScrollAxisMotion ScrollAxisMotion::still(double position) {
    ScrollAxisMotion m;
    m.m_from = m.m_target = position;
    return m;
}

double ScrollAxisMotion::projectedTarget(double from, double velocity, double rate) {
    rate = std::clamp(rate, 0.5, 0.9999);
    // The decay is from + d(1 - e^(Lt)) with L = 1000 ln(rate) < 0, so its start velocity is -dL
    // and d = velocity / -L. Example: rate 0.998 gives L ≈ -2.002; velocity 1000 then projects
    // 499.5 points ahead.
    return from + velocity / (-1000 * std::log(rate));
}

ScrollAxisMotion ScrollAxisMotion::decelerate(double from, double target, double rate, double minEdge,
                                              double maxEdge, bool bounces) {
    ScrollAxisMotion m;
    // Returning early keeps m_distance non-zero for the division by it below.
    if (target == from) return still(from);
    m.m_kind = Kind::Decay;
    m.m_from = from;
    m.m_target = target;
    m.m_distance = target - from;
    m.m_logRatePerSecond = 1000 * std::log(std::clamp(rate, 0.5, 0.9999));
    // An inverted range is treated as the single point minEdge.
    maxEdge = std::max(maxEdge, minEdge);
    // A pure decay keeps m_switchTime at -1, which position, velocity and isFinished read as "no
    // spring phase".
    if (!bounces || (target >= minEdge && target <= maxEdge)) return m;
    double edge = target < minEdge ? minEdge : maxEdge;
    double fraction = (edge - from) / m.m_distance; // of the way to the target where the edge lies
    // Solves decayPosition(t) = edge: e^(Lt) = 1 - fraction. Example: from 0 towards 200 with the
    // edge at 100 and L ≈ -2.002 gives fraction 0.5 and t = ln 0.5 / L ≈ 0.346 s. A start at or
    // past the edge switches at once.
    double crossing = fraction <= 0 ? 0 : std::log(1 - fraction) / m.m_logRatePerSecond;
    m.m_switchTime = crossing;
    m.m_springTarget = edge;
    m.m_omega = kBounceStiffness;
    // Picks m_a and m_b so the spring starts exactly where the decay is at the crossing, which is
    // about zero points from the edge.
    m.m_a = m.decayPosition(crossing) - edge;
    double speed = -m.m_distance * m.m_logRatePerSecond * std::exp(m.m_logRatePerSecond * crossing);
    // The spring's velocity at its start is m_b - m_omega·m_a, so this makes it equal the decay's
    // speed.
    m.m_b = speed + m.m_omega * m.m_a;
    return m;
}

ScrollAxisMotion ScrollAxisMotion::spring(double from, double velocity, double target, double stiffness) {
    ScrollAxisMotion m;
    m.m_kind = Kind::Spring;
    m.m_from = from;
    m.m_target = m.m_springTarget = target;
    // A stiffness below 1 per second is raised to 1.
    m.m_omega = std::max(stiffness, 1.0);
    m.m_a = from - target;
    // Gives springVelocity(0) == velocity, so the hand-over from the finger keeps its speed.
    m.m_b = velocity + m.m_omega * m.m_a;
    m.m_switchTime = 0;
    return m;
}

double ScrollAxisMotion::restingPosition() const {
    // A bouncing decay ends on its edge, not on the target it aimed past.
    bool springs = m_kind == Kind::Spring || (m_kind == Kind::Decay && m_switchTime >= 0);
    return springs ? m_springTarget : m_target;
}

double ScrollAxisMotion::decayPosition(double t) const {
    return m_from + m_distance * (1 - std::exp(m_logRatePerSecond * t));
}

double ScrollAxisMotion::springPosition(double t) const {
    return m_springTarget + (m_a + m_b * t) * std::exp(-m_omega * t);
}

double ScrollAxisMotion::springVelocity(double t) const {
    return (m_b - m_omega * (m_a + m_b * t)) * std::exp(-m_omega * t);
}

double ScrollAxisMotion::position(double elapsed) const {
    // A negative time is read as the start of the motion.
    elapsed = std::max(elapsed, 0.0);
    switch (m_kind) {
    case Kind::Still:
        return m_from;
    case Kind::Decay:
        if (m_switchTime >= 0 && elapsed >= m_switchTime) return springPosition(elapsed - m_switchTime);
        return decayPosition(elapsed);
    case Kind::Spring:
        return springPosition(elapsed);
    }
    return m_from;
}

double ScrollAxisMotion::velocity(double elapsed) const {
    elapsed = std::max(elapsed, 0.0);
    switch (m_kind) {
    case Kind::Still:
        return 0;
    case Kind::Decay:
        if (m_switchTime >= 0 && elapsed >= m_switchTime) return springVelocity(elapsed - m_switchTime);
        return -m_distance * m_logRatePerSecond * std::exp(m_logRatePerSecond * elapsed);
    case Kind::Spring:
        return springVelocity(elapsed);
    }
    return 0;
}

bool ScrollAxisMotion::isFinished(double elapsed) const {
    // After kLongestMotion seconds, any motion counts as finished, whatever its position.
    if (m_kind == Kind::Still || elapsed >= kLongestMotion) return true;
    if (m_kind == Kind::Decay && (m_switchTime < 0 || elapsed < m_switchTime)) {
        if (m_switchTime >= 0) return false; // still on its way to the edge
        // A pure decay is judged by distance alone, since it reaches its target only as time goes
        // to infinity.
        return std::abs(m_target - position(elapsed)) < kRestDistance;
    }
    // Spring phases can pass through the resting place at speed, so they must also be slow to
    // count as finished.
    return std::abs(restingPosition() - position(elapsed)) < kRestDistance &&
           std::abs(velocity(elapsed)) < kRestSpeed;
}

} // namespace ui
