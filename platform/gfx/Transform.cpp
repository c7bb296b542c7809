/*
 * Builds rotation, translation and scale matrices, composes transforms and inverts them for the
 * affine, projective 3x3 and 4x4 forms. Every inversion returns nullopt when a determinant or
 * pivot is exactly zero or not finite, so callers must handle singular maps. Transform3D
 * composition and inversion work on a flat row-major 16-element copy (toArray/fromArray) so that
 * loops can index it.
 */
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Transform3D.h"

#include <cmath>

namespace gfx {

AffineTransform AffineTransform::rotation(double angle) {
    double s = std::sin(angle), c = std::cos(angle);
    // With x' = a x + c y + tx, an angle of π/2 gives {0, 1, -1, 0}, taking (1, 0) to (0, 1),
    // towards +y.
    return {c, s, -s, c, 0, 0};
}

std::optional<AffineTransform> AffineTransform::inverted() const {
    double det = determinant();
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    // The linear part's inverse is the swapped and negated 2x2 over the determinant; the new
    // translation is that inverse applied to -(tx, ty). Example: a = d = 2, tx = 4 gives det 4, ia
    // = 0.5, new tx = -2.
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return AffineTransform(ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id));
}

Rect AffineTransform::apply(const Rect& r) const {
    if (r.isNull()) return r;
    // All four corners are mapped because a rotation or skew can put any of them at an extreme;
    // the result is their bounding box, so a unit square turned by 45 degrees gives a box about
    // 1.414 wide.
    Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                  apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect::fromEdges(x0, y0, x1, y1);
}

Homography Homography::concatenating(const Homography& next) const {
    // Column form: applying this then next is next * this.
    Homography r;
    // Entry (i, j) of the product is row i of next times column j of this.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i * 3 + j] =
                next.m[i * 3] * m[j] + next.m[i * 3 + 1] * m[3 + j] + next.m[i * 3 + 2] * m[6 + j];
    return r;
}

std::optional<Homography> Homography::inverted() const {
    const auto& a = m;
    // First-row cofactors give the determinant by expansion; the inverse is the adjugate
    // (transposed cofactors) over it, which is why c00, c01 and c02 land in the first column.
    double c00 = a[4] * a[8] - a[5] * a[7];
    double c01 = a[5] * a[6] - a[3] * a[8];
    double c02 = a[3] * a[7] - a[4] * a[6];
    double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    Homography r;
    r.m = {c00 / det, (a[2] * a[7] - a[1] * a[8]) / det, (a[1] * a[5] - a[2] * a[4]) / det,
           c01 / det, (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
           c02 / det, (a[1] * a[6] - a[0] * a[7]) / det, (a[0] * a[4] - a[1] * a[3]) / det};
    return r;
}

Transform3D Transform3D::translation(double tx, double ty, double tz) {
    Transform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

Transform3D Transform3D::scale(double sx, double sy, double sz) {
    Transform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

Transform3D Transform3D::rotation(double angle, double x, double y, double z) {
    // A zero, infinite or NaN axis length gives the identity rather than dividing by it.
    double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0 || !std::isfinite(len)) return {};
    x /= len;
    y /= len;
    z /= len;
    double s = std::sin(angle), c = std::cos(angle), k = 1 - c;
    Transform3D t;
    // This is the axis-angle (Rodrigues) matrix transposed for row vectors, so the sine terms have
    // the opposite signs to the column form; π/2 about z gives m12 = 1, taking [1 0 0] to [0 1 0].
    t.m11 = c + k * x * x;
    t.m12 = k * x * y + s * z;
    t.m13 = k * x * z - s * y;
    t.m21 = k * x * y - s * z;
    t.m22 = c + k * y * y;
    t.m23 = k * y * z + s * x;
    t.m31 = k * x * z + s * y;
    t.m32 = k * y * z - s * x;
    t.m33 = c + k * z * z;
    return t;
}

Transform3D Transform3D::fromAffine(const AffineTransform& a) {
    Transform3D t;
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
    return t;
}

bool Transform3D::isAffine() const {
    // Translation (m41, m42) is allowed; everything that mixes z into x, y or w must be zero, and
    // w must stay 1.
    return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 && m34 == 0 &&
           m43 == 0 && m44 == 1;
}

namespace {
using M4 = std::array<double, 16>;
M4 toArray(const Transform3D& t) {
    return {t.m11, t.m12, t.m13, t.m14, t.m21, t.m22, t.m23, t.m24,
            t.m31, t.m32, t.m33, t.m34, t.m41, t.m42, t.m43, t.m44};
}
Transform3D fromArray(const M4& a) {
    return {a[0], a[1], a[2],  a[3],  a[4],  a[5],  a[6],  a[7],
            a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15]};
}
} // namespace

Transform3D Transform3D::concatenating(const Transform3D& next) const {
    // Row vectors: p * this * next.
    M4 a = toArray(*this), b = toArray(next), r{};
    // The product is this * next, so a row vector is mapped by this first.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
    return fromArray(r);
}

std::optional<Transform3D> Transform3D::inverted() const {
    // Gauss-Jordan elimination with partial pivoting.
    M4 a = toArray(*this);
    M4 inv{};
    for (int i = 0; i < 4; ++i)
        inv[i * 4 + i] = 1;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // The row with the largest absolute entry in the column becomes the pivot, which limits
        // rounding error; only an exactly zero pivot is treated as singular.
        for (int r = col + 1; r < 4; ++r)
            if (std::abs(a[r * 4 + col]) > std::abs(a[pivot * 4 + col])) pivot = r;
        double p = a[pivot * 4 + col];
        if (p == 0 || !std::isfinite(p)) return std::nullopt;
        if (pivot != col)
            for (int k = 0; k < 4; ++k) {
                std::swap(a[pivot * 4 + k], a[col * 4 + k]);
                std::swap(inv[pivot * 4 + k], inv[col * 4 + k]);
            }
        for (int k = 0; k < 4; ++k) {
            a[col * 4 + k] /= p;
            inv[col * 4 + k] /= p;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            double f = a[r * 4 + col];
            // Rows already zero in this column need no elimination.
            if (f == 0) continue;
            for (int k = 0; k < 4; ++k) {
                a[r * 4 + k] -= f * a[col * 4 + k];
                inv[r * 4 + k] -= f * inv[col * 4 + k];
            }
        }
    }
    // After every column is reduced, a has become the identity and inv holds the inverse.
    return fromArray(inv);
}

} // namespace gfx
