/*
 * Builds gradients from evenly spaced colours and samples one at a location by linear
 * interpolation between the two stops on either side of it. colorAt works on a sorted copy, so
 * stops may be added in any order and the stored list stays as given.
 */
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
    // A stable sort keeps stops that share a location in the order they were added.
    std::stable_sort(s.begin(), s.end(),
                     [](const auto& a, const auto& b) { return a.location < b.location; });
    if (t <= s.front().location) return s.front().color;
    if (t >= s.back().location) return s.back().color;
    for (size_t i = 1; i < s.size(); ++i) {
        if (t <= s[i].location) {
            const auto& a = s[i - 1];
            const auto& b = s[i];
            double span = b.location - a.location;
            // By this point t is above a.location and at most b.location. With stops at 0 and 1, t
            // = 0.25 gives f = 0.25.
            double f = span > 0 ? (t - a.location) / span : 1;
            // Straight (not premultiplied) components, as Cairo interpolates them.
            auto mix = [f](double ca, double cb) { return ca + (cb - ca) * f; };
            return {mix(a.color.red, b.color.red), mix(a.color.green, b.color.green),
                    mix(a.color.blue, b.color.blue), mix(a.color.alpha, b.color.alpha)};
        }
    }
    // This is reached only when t is NaN, because every comparison above then fails.
    return s.back().color;
}

} // namespace gfx
