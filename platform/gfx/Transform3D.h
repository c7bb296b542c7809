#pragma once
// Transform3D is a 4x4 layer transform in the row-vector convention of the application's layers:
//   [x' y' z' w'] = [x y z 1] * M,   m14/m24/m34 feed w (m34 = -1/d gives perspective from a
// viewer at distance d). `a.concatenating(b)` applies a first, then b.
//
// Homography is the 3x3 projective map such a transform gives for the flat layer plane z = 0, in
// column form: X = m[0]x + m[1]y + m[2], Y = m[3]x + m[4]y + m[5], W = m[6]x + m[7]y + m[8];
// the point is (X/W, Y/W) and only exists where W > 0 (in front of the viewer).

#include "platform/gfx/AffineTransform.h"

#include <array>
#include <optional>

namespace gfx {

struct Homography {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

    static Homography identity() { return {}; }
    static Homography fromAffine(const AffineTransform& t) {
        return {{t.a, t.c, t.tx, t.b, t.d, t.ty, 0, 0, 1}};
    }
    bool operator==(const Homography&) const = default;

    // this first, then `next`.
    Homography concatenating(const Homography& next) const;
    std::optional<Homography> inverted() const;

    double w(Point p) const { return m[6] * p.x + m[7] * p.y + m[8]; }
    // Empty where the divisor is not positive (behind the viewer).
    std::optional<Point> apply(Point p) const {
        double ww = w(p);
        if (!(ww > 0)) return std::nullopt;
        return Point{(m[0] * p.x + m[1] * p.y + m[2]) / ww, (m[3] * p.x + m[4] * p.y + m[5]) / ww};
    }
};

struct Transform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    static Transform3D identity() { return {}; }
    static Transform3D translation(double tx, double ty, double tz);
    static Transform3D scale(double sx, double sy, double sz);
    // Rotation by `angle` radians about the axis (x, y, z); a zero axis gives the identity.
    static Transform3D rotation(double angle, double x, double y, double z);
    static Transform3D fromAffine(const AffineTransform& t);

    bool operator==(const Transform3D&) const = default;
    bool isIdentity() const { return *this == Transform3D(); }
    // True when the transform keeps the z = 0 plane flat and affine (no perspective, no z mixing).
    bool isAffine() const;
    // The 2-D part; meaningful when isAffine().
    AffineTransform affine() const { return {m11, m12, m21, m22, m41, m42}; }

    Transform3D concatenating(const Transform3D& next) const;
    Transform3D translatedBy(double tx, double ty, double tz) const {
        return translation(tx, ty, tz).concatenating(*this);
    }
    Transform3D scaledBy(double sx, double sy, double sz) const {
        return scale(sx, sy, sz).concatenating(*this);
    }
    Transform3D rotatedBy(double angle, double x, double y, double z) const {
        return rotation(angle, x, y, z).concatenating(*this);
    }
    std::optional<Transform3D> inverted() const;

    // The map of the layer plane z = 0 (the depth the result gets is dropped, as a flat render does).
    Homography homography() const { return {{m11, m21, m41, m12, m22, m42, m14, m24, m44}}; }
    // Empty behind the viewer.
    std::optional<Point> apply(Point p) const { return homography().apply(p); }
};

} // namespace gfx
