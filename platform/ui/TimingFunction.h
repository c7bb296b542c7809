#pragma once
// How an animation's progress follows time: a cubic Bézier curve from (0,0) to (1,1) with two
// control points (the named curves), or a damped spring.
//
// A spring is given by its damping ratio (1 = critically damped, below 1 overshoots and
// oscillates) and its initial velocity in units of the whole change per second. Its stiffness
// is chosen so that the motion has died down to about 1/10000 of the change at the end of the
// duration, whatever the damping; the last frame lands exactly on the target.

namespace ui {

class TimingFunction {
public:
    static TimingFunction linear() { return cubicBezier(0, 0, 1, 1); }
    static TimingFunction easeIn() { return cubicBezier(0.42, 0, 1, 1); }
    static TimingFunction easeOut() { return cubicBezier(0, 0, 0.58, 1); }
    static TimingFunction easeInEaseOut() { return cubicBezier(0.42, 0, 0.58, 1); }
    // The curve layer animations use when none is given.
    static TimingFunction defaultCurve() { return cubicBezier(0.25, 0.1, 0.25, 1); }
    // Control points (x1, y1) and (x2, y2); x values are clamped to 0..1.
    static TimingFunction cubicBezier(double x1, double y1, double x2, double y2);
    // `initialVelocity` is in changes per second; `duration` turns it into changes per duration.
    static TimingFunction spring(double dampingRatio, double initialVelocity, double duration);

    // Progress for a fraction `t` of the duration (clamped to 0..1). 0 maps to 0 and 1 to 1.
    double progress(double t) const;

    bool isSpring() const { return m_kind == Kind::Spring; }

private:
    enum class Kind { Bezier, Spring };
    Kind m_kind = Kind::Bezier;
    double m_x1 = 0, m_y1 = 0, m_x2 = 1, m_y2 = 1;
    double m_damping = 1, m_velocity = 0;
};

} // namespace ui
