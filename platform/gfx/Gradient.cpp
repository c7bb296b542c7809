#include "platform/gfx/Gradient.h"

#include <algorithm>

namespace gfx {

Gradient Gradient::evenlySpaced(const std::vector<Color>& colors) {
    Gradient g;
    for (size_t i = 0; i < colors.size(); ++i)
        g.addStop(colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1), colors[i]);
    return g;
}

Color Gradient::colorAt(double t) const {
    if (m_stops.empty()) return Color::clear();
    std::vector<GradientStop> s = m_stops;
    std::stable_sort(s.begin(), s.end(), [](const auto& a, const auto& b) { return a.location < b.location; });
    if (t <= s.front().location) return s.front().color;
    if (t >= s.back().location) return s.back().color;
    for (size_t i = 1; i < s.size(); ++i) {
        if (t <= s[i].location) {
            const auto& a = s[i - 1];
            const auto& b = s[i];
            double span = b.location - a.location;
            double f = span > 0 ? (t - a.location) / span : 1;
            // Interpolated premultiplied, as Cairo draws it, then returned unpremultiplied.
            double alpha = a.color.alpha + (b.color.alpha - a.color.alpha) * f;
            auto mix = [&](double ca, double cb) {
                double pm = ca * a.color.alpha + (cb * b.color.alpha - ca * a.color.alpha) * f;
                return alpha > 0 ? pm / alpha : 0.0;
            };
            return {mix(a.color.red, b.color.red), mix(a.color.green, b.color.green),
                    mix(a.color.blue, b.color.blue), alpha};
        }
    }
    return s.back().color;
}

} // namespace gfx
