#include "platform/ui/AnimationValue.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

gfx::Transform3D interpolateTransform(const gfx::Transform3D& a, const gfx::Transform3D& b, double t) {
    if (a.isAffine() && b.isAffine()) {
        AffineParts pa = AffineParts::of(a.affine()), pb = AffineParts::of(b.affine());
        AffineParts r;
        r.translateX = lerp(pa.translateX, pb.translateX, t);
        r.translateY = lerp(pa.translateY, pb.translateY, t);
        r.rotation = lerp(pa.rotation, pb.rotation, t);
        r.scaleX = lerp(pa.scaleX, pb.scaleX, t);
        r.scaleY = lerp(pa.scaleY, pb.scaleY, t);
        r.shear = lerp(pa.shear, pb.shear, t);
        gfx::Transform3D out = gfx::Transform3D::fromAffine(r.compose());
        // Keep the depth entries of the ends (z scale of a flat transform has no visible effect).
        out.m33 = lerp(a.m33, b.m33, t);
        out.m43 = lerp(a.m43, b.m43, t);
        return out;
    }
    const double* pa = &a.m11;
    const double* pb = &b.m11;
    gfx::Transform3D out;
    double* po = &out.m11;
    for (int i = 0; i < 16; ++i)
        po[i] = lerp(pa[i], pb[i], t);
    return out;
}

} // namespace

AffineParts AffineParts::of(const gfx::AffineTransform& m) {
    // m = S * Sh * R * T in the row-vector convention; QR-like decomposition of the 2x2 part.
    AffineParts p;
    p.translateX = m.tx;
    p.translateY = m.ty;
    // Rows of the 2x2 part: (a, b) and (c, d). Rotation is read from the first row.
    p.scaleX = std::hypot(m.a, m.b);
    if (p.scaleX == 0) {
        p.scaleY = std::hypot(m.c, m.d);
        p.rotation = p.scaleY == 0 ? 0 : std::atan2(m.d, m.c) - M_PI / 2;
        return p;
    }
    p.rotation = std::atan2(m.b, m.a);
    double cosR = m.a / p.scaleX, sinR = m.b / p.scaleX;
    // Second row expressed in the rotated frame: (c, d) = shearTerm * (cos, sin) + sy * (-sin, cos).
    double shearTerm = m.c * cosR + m.d * sinR;
    p.scaleY = -m.c * sinR + m.d * cosR;
    p.shear = p.scaleY == 0 ? 0 : shearTerm / p.scaleY;
    return p;
}

gfx::AffineTransform AffineParts::compose() const {
    double cosR = std::cos(rotation), sinR = std::sin(rotation);
    // Row 1 = sx * (cos, sin); row 2 = sy * (shear * (cos, sin) + (-sin, cos)).
    return {scaleX * cosR, scaleX * sinR, scaleY * (shear * cosR - sinR), scaleY * (shear * sinR + cosR),
            translateX,    translateY};
}

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t) {
    if (from.index() != to.index()) return to;
    return std::visit(
        [&](const auto& a) -> AnimationValue {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(to);
            if constexpr (std::is_same_v<T, double>) {
                return lerp(a, b, t);
            } else if constexpr (std::is_same_v<T, gfx::Point>) {
                return gfx::Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
            } else if constexpr (std::is_same_v<T, gfx::Size>) {
                return gfx::Size{lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
            } else if constexpr (std::is_same_v<T, gfx::Rect>) {
                return gfx::Rect{lerp(a.origin.x, b.origin.x, t), lerp(a.origin.y, b.origin.y, t),
                                 lerp(a.size.width, b.size.width, t), lerp(a.size.height, b.size.height, t)};
            } else if constexpr (std::is_same_v<T, gfx::Color>) {
                auto c = [&](double x, double y) { return std::clamp(lerp(x, y, t), 0.0, 1.0); };
                return gfx::Color{c(a.red, b.red), c(a.green, b.green), c(a.blue, b.blue),
                                  c(a.alpha, b.alpha)};
            } else {
                return interpolateTransform(a, b, t);
            }
        },
        from);
}

} // namespace ui
