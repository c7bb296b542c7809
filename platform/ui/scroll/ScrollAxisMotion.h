#pragma once
// How one axis of a scroll view moves on its own after the finger lifts, as a closed form of the
// time since the motion began (so a frame at any time lands where it should, whatever the frame
// rate):
// - a deceleration loses speed by a fixed factor per millisecond (the scroll view's rate) and
//   comes to rest exactly at its target;
// - one that runs past an edge of the scrollable range turns there into a spring back to the edge;
// - a spring (critically damped) carries a start velocity into a resting place: back from an
//   over-scroll, or onto a page.
// Positions are content offsets in points; velocities are in points per second.

namespace ui {

class ScrollAxisMotion {
public:
    // Standing still at `position`.
    static ScrollAxisMotion still(double position);
    // From `from` to `target` with the per-millisecond decay `rate` (0 < rate < 1). With `bounces`,
    // a target beyond [minEdge, maxEdge] is run towards until the edge is crossed, then the motion
    // springs back to that edge; without, the target must lie in the range.
    static ScrollAxisMotion decelerate(double from, double target, double rate, double minEdge,
                                       double maxEdge, bool bounces);
    // From `from` moving at `velocity` into `target`. `stiffness` is the spring's angular frequency
    // (per second): larger settles sooner.
    static ScrollAxisMotion spring(double from, double velocity, double target, double stiffness);

    // The resting place of a deceleration from `from` at `velocity` with `rate`.
    static double projectedTarget(double from, double velocity, double rate);

    double position(double elapsed) const;
    double velocity(double elapsed) const;
    bool isFinished(double elapsed) const;
    // Where the motion comes to rest.
    double restingPosition() const;

    // Spring stiffness for bouncing back from an edge, and for settling on a page.
    static constexpr double kBounceStiffness = 12;
    static constexpr double kPagingStiffness = 18;
    // Closer than this to the resting place (points), and slower than kRestSpeed, is at rest.
    static constexpr double kRestDistance = 0.1;
    static constexpr double kRestSpeed = 2;

private:
    enum class Kind { Still, Decay, Spring };

    double decayPosition(double elapsed) const;
    double springPosition(double elapsed) const;
    double springVelocity(double elapsed) const;

    Kind m_kind = Kind::Still;
    double m_from = 0;
    double m_target = 0;
    // Decay: distance to cover and ln(rate) per second; switches to the spring at m_switchTime.
    double m_distance = 0;
    double m_logRatePerSecond = 0;
    double m_switchTime = -1;
    // Spring: x(t) = m_springTarget + (m_a + m_b t) e^(-m_omega t), t from m_switchTime (or 0).
    double m_springTarget = 0;
    double m_a = 0, m_b = 0, m_omega = 0;
};

} // namespace ui
