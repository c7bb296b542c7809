/*
 * Checks the value types of the gfx module. Rect edges, union, intersection and rounding are
 * tested with negative sizes. Affine and 3-D transforms are tested for concatenation order,
 * perspective and inversion. Colours are tested for hex parsing, the HSB round trip and
 * premultiplied ARGB packing.
 */
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Transform3D.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gfx;

namespace {
// Compares each coordinate separately within an absolute tolerance; the default suits results that
// are exact up to rounding.
void expectNear(Point a, Point b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}
} // namespace

TEST(Rect, EdgesUnionIntersectionWithNegativeSizes) {
    // With origin x 10 and width -4 the rect spans x 6 to 10, so standardized moves the origin to
    // 6 and makes the width positive.
    Rect r(10, 20, -4, 6); // a negative width reads from the other side
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.standardized(), Rect(6, 20, 4, 6));
    // The union spans x 0 to 25 and y 0 to 15, the smallest box holding both.
    EXPECT_EQ(Rect(0, 0, 10, 10).unionWith(Rect(20, 5, 5, 10)), Rect(0, 0, 25, 15));
    EXPECT_TRUE(Rect(0, 0, 10, 10).intersection(Rect(20, 20, 1, 1)).isNull());
    // x 0..10 meets 5..15 and y 0..10 meets -5..5, leaving 5..10 by 0..5.
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(5, -5, 10, 10)), Rect(5, 0, 5, 5));
    EXPECT_EQ(Rect::null().unionWith(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
    EXPECT_TRUE(Rect(0, 0, 10, 10).contains(Point(0, 0)));
    EXPECT_FALSE(Rect(0, 0, 10, 10).contains(Point(10, 5)));
    // Edges are rounded outward: 0.5..1.5 becomes 0..2 and 0.2..1.2 becomes 0..2.
    EXPECT_EQ(Rect(0.5, 0.2, 1, 1).integral(), Rect(0, 0, 2, 2));
    // The expected result reads the insets as top 1, left 2, bottom 3, right 4: width 100-2-4 =
    // 94, height 50-1-3 = 46.
    EXPECT_EQ(Rect(0, 0, 100, 50).inset(EdgeInsets(1, 2, 3, 4)), Rect(2, 1, 94, 46));
}

TEST(AffineTransform, ConcatenationOrderAndInverse) {
    // Scale first, then translate: the translation is not scaled.
    AffineTransform t = AffineTransform::scale(2, 3).concatenating(AffineTransform::translation(10, 20));
    // (1, 1) is scaled to (2, 3), then moved to (12, 23).
    expectNear(t.apply(Point(1, 1)), Point(12, 23));
    // translatedBy moves the coordinate space: the translation is scaled.
    AffineTransform u = AffineTransform::scale(2, 3).translatedBy(10, 20);
    // (1, 1) is moved to (11, 21), then scaled to (22, 63).
    expectNear(u.apply(Point(1, 1)), Point(22, 63));
    AffineTransform r = AffineTransform::rotation(M_PI / 2);
    expectNear(r.apply(Point(1, 0)), Point(0, 1));
    auto inv = t.rotatedBy(0.7).inverted();
    ASSERT_TRUE(inv);
    expectNear(inv->apply(t.rotatedBy(0.7).apply(Point(3, -4))), Point(3, -4));
    // A zero scale has no inverse, so inverted gives an empty result.
    EXPECT_FALSE(AffineTransform::scale(0, 1).inverted());
    // A quarter turn of a 2 by 1 rect has a bounding box 1 wide.
    EXPECT_NEAR(AffineTransform::rotation(M_PI / 2).apply(Rect(0, 0, 2, 1)).width(), 1, 1e-12);
}

TEST(Transform3D, PerspectiveHomographyAndInverse) {
    Transform3D persp;
    // A nonzero m34 makes the result depend on depth, so apply must divide and can fail.
    persp.m34 = -1.0 / 500;
    // Rotating about y then viewing with perspective: the near edge grows, the far edge shrinks.
    Transform3D t = Transform3D::rotation(0.5, 0, 1, 0).concatenating(persp);
    auto near = t.apply(Point(-100, 50));
    auto far = t.apply(Point(100, 50));
    ASSERT_TRUE(near && far);
    EXPECT_GT(std::abs(near->y), 50);
    EXPECT_LT(std::abs(far->y), 50);
    // The 4x4 inverse undoes it, and the homography agrees with the full matrix.
    auto inv = t.inverted();
    ASSERT_TRUE(inv);
    Transform3D id = t.concatenating(*inv);
    EXPECT_NEAR(id.m11, 1, 1e-12);
    EXPECT_NEAR(id.m34, 0, 1e-12);
    EXPECT_NEAR(id.m44, 1, 1e-12);
    auto hinv = t.homography().inverted();
    ASSERT_TRUE(hinv);
    // The 3x3 homography alone must invert the projection of a flat point, matching the full 4x4
    // matrix.
    expectNear(*hinv->apply(*t.apply(Point(30, -20))), Point(30, -20), 1e-9);
    // Behind the viewer there is no point.
    Transform3D deep = Transform3D::rotation(1.5, 0, 1, 0).concatenating(persp);
    EXPECT_FALSE(deep.apply(Point(-2000, 0)));
    // Affine round trip and the z-rotation matches the 2-D rotation.
    EXPECT_TRUE(Transform3D::rotation(0.3, 0, 0, 1).isAffine());
    EXPECT_FALSE(t.isAffine());
    AffineTransform a = Transform3D::rotation(0.3, 0, 0, 1).affine();
    AffineTransform b = AffineTransform::rotation(0.3);
    EXPECT_NEAR(a.b, b.b, 1e-12);
    EXPECT_NEAR(a.c, b.c, 1e-12);
    // A rotation about a zero axis leaves the transform as the identity.
    EXPECT_TRUE(Transform3D::rotation(1, 0, 0, 0).isIdentity());
}

TEST(Color, HexParsing) {
    struct Case {
        const char* text;
        std::optional<Color> expected;
    } cases[] = {
        {"FF8000", Color::fromBytes(255, 128, 0)},
        {"#ff8000", Color::fromBytes(255, 128, 0)},
        {"#aBcDeF", Color::fromBytes(0xab, 0xcd, 0xef)},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"FF80", std::nullopt},
        {"FF80001", std::nullopt},
        {"GG0000", std::nullopt},
        {"##FF8000", std::nullopt},
        {" FF8000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Color::fromHex(c.text), c.expected) << c.text;
    // hexString writes uppercase digits whatever case was parsed.
    EXPECT_EQ(Color::fromHex("0a0B0c")->hexString(), "0A0B0C");
}

TEST(Color, HSBRoundTripsAndPremultipliedPixels) {
    const Color samples[] = {{1, 0, 0}, {0.2, 0.6, 0.4}, {0.9, 0.1, 0.7, 0.5}, {0.3, 0.3, 0.3}, {0, 0, 1}};
    for (const Color& c : samples)
        EXPECT_TRUE(Color::fromHSB(c.hsb()).isClose(c, 1e-9));
    EXPECT_TRUE(Color::fromHSB(1.0 / 3, 1, 1).isClose({0, 1, 0}, 1e-9));
    EXPECT_TRUE(Color::fromHSB(4.0 / 3, 1, 1).isClose({0, 1, 0}, 1e-9)); // hue wraps
    // Alpha 0.5 packs as 0x80; red 1*0.5 gives 0x80, green 0.5*0.5 gives 0x40 and blue gives 0, in
    // the order A R G B.
    EXPECT_EQ(Color(1, 0.5, 0, 0.5).premultipliedARGB(), 0x80804000u);
    // The tolerance of 1/128 allows for 8-bit rounding when the alpha is divided back out.
    EXPECT_TRUE(Color::fromPremultipliedARGB(0x80804000u).isClose({1, 0.5, 0, 0.5}, 1.0 / 128));
    EXPECT_EQ(Color::fromPremultipliedARGB(0), Color::clear());
}
