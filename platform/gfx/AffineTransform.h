#pragma once
// A 2-D affine transform in the row-vector convention the application's geometry uses:
//   x' = a*x + c*y + tx,   y' = b*x + d*y + ty.
// `t1.concatenating(t2)` applies t1 first, then t2. The "...By" helpers prepend their operation,
// so `t.translatedBy(10, 0)` moves points by 10 before t acts on them (the usual drawing habit of
// translating the coordinate space).

#include "platform/gfx/Geometry.h"

#include <optional>

namespace gfx {

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(double a, double b, double c, double d, double tx, double ty)
        : a(a)
        , b(b)
        , c(c)
        , d(d)
        , tx(tx)
        , ty(ty) {}

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Positive angles (radians) turn +x towards +y.
    static AffineTransform rotation(double angle);

    constexpr bool operator==(const AffineTransform&) const = default;
    constexpr bool isIdentity() const { return *this == AffineTransform(); }

    // this first, then `next`.
    constexpr AffineTransform concatenating(const AffineTransform& next) const {
        return {a * next.a + b * next.c,
                a * next.b + b * next.d,
                c * next.a + d * next.c,
                c * next.b + d * next.d,
                tx * next.a + ty * next.c + next.tx,
                tx * next.b + ty * next.d + next.ty};
    }
    constexpr AffineTransform translatedBy(double x, double y) const {
        return translation(x, y).concatenating(*this);
    }
    constexpr AffineTransform scaledBy(double sx, double sy) const {
        return scale(sx, sy).concatenating(*this);
    }
    AffineTransform rotatedBy(double angle) const { return rotation(angle).concatenating(*this); }

    constexpr double determinant() const { return a * d - b * c; }
    // Empty when the transform squashes the plane to a line or a point.
    std::optional<AffineTransform> inverted() const;

    constexpr Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // A size is a vector: no translation.
    constexpr Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The bounding box of the transformed corners.
    Rect apply(const Rect& r) const;
};

} // namespace gfx
