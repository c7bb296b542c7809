#include "platform/ui/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The decay rate of the spring's slowest mode, per duration: e^(-9.21) = 1e-4 of the change is
// left at the end (a critically damped spring keeps (1 + 9.21) times that).
constexpr double kSettle = 9.21; // ln(10000)

double bezierCoordinate(double t, double p1, double p2) {
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double t, double p1, double p2) {
    double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

} // namespace

TimingFunction TimingFunction::cubicBezier(double x1, double y1, double x2, double y2) {
    TimingFunction f;
    f.m_x1 = std::clamp(x1, 0.0, 1.0);
    f.m_y1 = y1;
    f.m_x2 = std::clamp(x2, 0.0, 1.0);
    f.m_y2 = y2;
    return f;
}

TimingFunction TimingFunction::spring(double dampingRatio, double initialVelocity, double duration) {
    TimingFunction f;
    f.m_kind = Kind::Spring;
    // A spring with no damping never settles; the smallest ratio still ends within the duration.
    f.m_damping = std::isfinite(dampingRatio) ? std::max(dampingRatio, 0.01) : 1.0;
    f.m_velocity = std::isfinite(initialVelocity) ? initialVelocity * std::max(duration, 0.0) : 0.0;
    return f;
}

double TimingFunction::progress(double t) const {
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    if (m_kind == Kind::Spring) {
        // x = 1 + y, y'' + 2ζωy' + ω²y = 0, y(0) = -1, y'(0) = v.
        double zeta = m_damping, v = m_velocity;
        // The natural frequency that gives the slowest mode the decay rate kSettle.
        double omega = zeta <= 1 ? kSettle / zeta : kSettle / (zeta - std::sqrt(zeta * zeta - 1));
        if (zeta < 1) {
            double wd = omega * std::sqrt(1 - zeta * zeta);
            double b = (v - zeta * omega) / wd;
            return 1 + std::exp(-zeta * omega * t) * (-std::cos(wd * t) + b * std::sin(wd * t));
        }
        if (zeta == 1) return 1 + (-1 + (v - omega) * t) * std::exp(-omega * t);
        double root = std::sqrt(zeta * zeta - 1);
        double r1 = -omega * (zeta - root), r2 = -omega * (zeta + root);
        double c1 = (v + r2) / (r1 - r2);
        return 1 + c1 * std::exp(r1 * t) + (-1 - c1) * std::exp(r2 * t);
    }
    if (m_x1 == m_y1 && m_x2 == m_y2) return t; // linear
    // Solve x(s) = t for s (Newton, then bisection when the slope is flat), then give y(s).
    double s = t;
    for (int i = 0; i < 8; ++i) {
        double err = bezierCoordinate(s, m_x1, m_x2) - t;
        if (std::abs(err) < 1e-9) return bezierCoordinate(s, m_y1, m_y2);
        double slope = bezierSlope(s, m_x1, m_x2);
        if (std::abs(slope) < 1e-6) break;
        s -= err / slope;
        if (s < 0 || s > 1) break;
    }
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        double x = bezierCoordinate(s, m_x1, m_x2);
        if (std::abs(x - t) < 1e-9) break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezierCoordinate(s, m_y1, m_y2);
}

} // namespace ui
