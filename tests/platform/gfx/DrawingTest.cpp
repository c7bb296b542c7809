/*
 * Exercises the drawing context end to end. Each test makes a context of a given point size, scale
 * and opacity and draws through its path, fill, stroke, gradient, blend-mode and state-stack
 * calls. It then takes a snapshot with makeImage and checks single pixels against values worked
 * out by hand. Pixels are read as premultiplied ARGB words: alphaAt takes the top byte, and
 * expectPixel compares all four bytes against a colour within a per-byte tolerance.
 */
#include "GfxTestSupport.h"

#include "platform/gfx/Context.h"

#include <cmath>

using namespace gfx;
using namespace gfx_test;

namespace {

// The result of create is tested as a boolean and its unique_ptr is moved out, so the caller owns
// the context.
std::unique_ptr<Context> makeContext(double w, double h, double scale = 1, Opaque opaque = Opaque::No) {
    auto made = Context::create(Size(w, h), scale, opaque);
    EXPECT_TRUE(made);
    return std::move(*made);
}

int alphaAt(const Image& image, int x, int y) {
    return channel(image.pixel(x, y), 24);
}

// Premultiplied bytes of a colour.
void expectPixel(uint32_t actual, const Color& expected, int tolerance = 2) {
    // The expected colour is premultiplied first because stored pixels are premultiplied. The
    // shifts 0, 8, 16 and 24 then compare blue, green, red and alpha in turn.
    uint32_t e = expected.premultipliedARGB();
    for (int s = 0; s < 32; s += 8)
        EXPECT_NEAR(channel(actual, s), channel(e, s), tolerance) << "channel shift " << s;
}

} // namespace

TEST(Drawing, RoundedRectangleHasItsOwnRadiusPerCorner) {
    auto ctx = makeContext(100, 100);
    ctx->setFillColor(Color::black());
    // The radii run clockwise from top-left, as the checks below show. For example, pixel (99, 0)
    // lies about 13.5 from the top-right arc centre (90, 10), beyond its radius of 10. Pixel (20,
    // 70) lies about 36 from the bottom-left centre (50, 50), inside its radius of 50.
    ctx->addRoundedRect(Rect(0, 0, 100, 100), CornerRadii(0, 10, 30, 50));
    ctx->fillPath();
    ImagePtr img = *ctx->makeImage();
    EXPECT_EQ(alphaAt(*img, 0, 0), 255);  // square top-left
    EXPECT_EQ(alphaAt(*img, 99, 0), 0);   // top-right cut by radius 10
    EXPECT_EQ(alphaAt(*img, 96, 3), 255); // ... but only that far
    EXPECT_EQ(alphaAt(*img, 95, 95), 0);  // bottom-right radius 30
    EXPECT_EQ(alphaAt(*img, 85, 85), 255);
    EXPECT_EQ(alphaAt(*img, 10, 90), 0); // bottom-left radius 50
    EXPECT_EQ(alphaAt(*img, 20, 70), 255);

    // Radii that do not fit are scaled down together: a 40 x 20 rectangle with radius 100
    // becomes a stadium, not a mess of overlapping arcs.
    Path stadium;
    // The height of 20 caps every radius at 10, so the corner at (1, 1) is about 12.7 from the arc
    // centre (10, 10) and falls outside. The point (1, 10) is 9 away and falls inside.
    stadium.addRoundedRect(Rect(0, 0, 40, 20), CornerRadii(100));
    EXPECT_TRUE(stadium.contains(Point(20, 10)));
    EXPECT_TRUE(stadium.contains(Point(1, 10)));
    EXPECT_FALSE(stadium.contains(Point(1, 1)));
    EXPECT_TRUE(stadium.contains(Point(20, 0.5)));
}

TEST(Drawing, LinearAndRadialGradients) {
    // Both stops are opaque, so inside the ramp the premultiplied and straight bytes agree, and
    // only the extend mode decides coverage left of x = 20 and right of x = 80.
    const Gradient blackToWhite({{0, Color::black()}, {1, Color::white()}});
    struct Case {
        GradientExtend extend;
        int alphaBefore, alphaAfter;
    } cases[] = {{GradientExtend::None, 0, 0},
                 {GradientExtend::Both, 255, 255},
                 {GradientExtend::BeforeStart, 255, 0},
                 {GradientExtend::AfterEnd, 0, 255}};
    for (const Case& c : cases) {
        auto ctx = makeContext(100, 4);
        ctx->drawLinearGradient(blackToWhite, Point(20, 0), Point(80, 0), c.extend);
        ImagePtr img = *ctx->makeImage();
        EXPECT_EQ(alphaAt(*img, 5, 1), c.alphaBefore) << int(c.extend);
        EXPECT_EQ(alphaAt(*img, 95, 1), c.alphaAfter) << int(c.extend);
        // Pixel 49 has its centre at 49.5, which is 29.5 / 60 of the way along the ramp, so its
        // red byte lands within 2 of 0.495 * 255.
        EXPECT_NEAR(channel(img->pixel(49, 1), 16), 0.495 * 255, 2); // halfway is mid grey
        if (c.alphaAfter) {
            // An extended end paints the last stop itself, so the pixel is exactly opaque white.
            EXPECT_EQ(img->pixel(95, 1), 0xffffffffu);
        }
    }

    auto ctx = makeContext(100, 100);
    // The inner circle has radius 0 and the outer radius 40, both centred at (50, 50), so the
    // colour depends only on the distance from the centre.
    ctx->drawRadialGradient(Gradient({{0, Color(1, 0, 0)}, {1, Color(0, 0, 1)}}), Point(50, 50), 0,
                            Point(50, 50), 40, GradientExtend::None);
    ImagePtr img = *ctx->makeImage();
    expectPixel(img->pixel(50, 50), Color(1, 0, 0), 6);
    // Pixel (70, 50) is about 20.5 from the centre, near the middle of the 40-point ramp, so it
    // sits halfway between red and blue.
    expectPixel(img->pixel(70, 50), Color(0.5, 0, 0.5), 4);
    // With GradientExtend::None, nothing is painted beyond radius 40.
    EXPECT_EQ(alphaAt(*img, 95, 50), 0);

    // A translucent stop: what is drawn matches what the gradient says it draws.
    Gradient fade({{0, Color(1, 0, 0, 1)}, {1, Color(0, 0, 1, 0)}});
    auto ctx2 = makeContext(101, 1);
    // Pixel 50 has its centre at 50.5, exactly t = 0.5 on a 101-wide ramp. This lets the drawn
    // pixel be compared with the gradient's own colorAt.
    ctx2->drawLinearGradient(fade, Point(0, 0), Point(101, 0));
    expectPixel((*ctx2->makeImage())->pixel(50, 0), fade.colorAt(50.5 / 101), 2);
}

TEST(Drawing, BlendModesAgainstHandComputedPixels) {
    struct Case {
        BlendMode mode;
        Color expected;
    };
    // Opaque destination (0.2, 0.4, 0.6) under opaque source (0.8, 0.5, 0.1).
    const Case separable[] = {
        {BlendMode::Normal, {0.8, 0.5, 0.1}},
        {BlendMode::Multiply, {0.16, 0.20, 0.06}},
        {BlendMode::Screen, {0.84, 0.70, 0.64}},
        {BlendMode::Overlay, {0.32, 0.40, 0.28}},
        {BlendMode::Darken, {0.2, 0.4, 0.1}},
        {BlendMode::Lighten, {0.8, 0.5, 0.6}},
        {BlendMode::Difference, {0.6, 0.1, 0.5}},
        {BlendMode::Exclusion, {0.68, 0.5, 0.58}},
        {BlendMode::HardLight, {0.68, 0.4, 0.12}},
        {BlendMode::ColorDodge, {1.0, 0.8, 0.6 / 0.9}},
        {BlendMode::ColorBurn, {0, 0, 0}},
        {BlendMode::SoftLight, {0.3488, 0.4, 0.408}},
        {BlendMode::Luminosity, {0.384, 0.584, 0.784}},
        {BlendMode::Color, {0.5682, 0.3247, 0.0}},
    };
    for (const Case& c : separable) {
        auto ctx = makeContext(4, 4);
        // The table holds straight colours, which expectPixel premultiplies. For example, Multiply
        // gives 0.2 * 0.8 = 0.16, and Screen gives 0.2 + 0.8 - 0.16 = 0.84.
        ctx->setFillColor(Color(0.2, 0.4, 0.6));
        ctx->fillRect(Rect(0, 0, 4, 4));
        ctx->setBlendMode(c.mode);
        ctx->setFillColor(Color(0.8, 0.5, 0.1));
        ctx->fillRect(Rect(0, 0, 4, 4));
        SCOPED_TRACE(int(c.mode));
        expectPixel((*ctx->makeImage())->pixel(2, 2), c.expected, 3);
    }
    // Half-transparent destination (0.2, 0.4, 0.6, 0.5) under source (0.8, 0.5, 0.1, 0.6).
    const Case porterDuff[] = {
        {BlendMode::Normal, {0.65, 0.475, 0.225, 0.8}},
        {BlendMode::SourceAtop, {0.56, 0.46, 0.30, 0.5}},
        {BlendMode::SourceIn, {0.8, 0.5, 0.1, 0.3}},
        {BlendMode::DestinationOut, {0.2, 0.4, 0.6, 0.2}},
        {BlendMode::DestinationOver, {0.425, 0.4375, 0.4125, 0.8}},
        {BlendMode::XOR, {0.56, 0.46, 0.30, 0.5}},
        {BlendMode::Clear, {0, 0, 0, 0}},
        {BlendMode::Copy, {0.8, 0.5, 0.1, 0.6}},
        {BlendMode::PlusLighter, {0.58, 0.5, 0.36, 1}},
    };
    // For Normal, alpha is 0.6 + 0.5 * 0.4 = 0.8. Premultiplied red is 0.8 * 0.6 + 0.2 * 0.5 * 0.4
    // = 0.52, and 0.52 / 0.8 gives the table's 0.65.
    for (const Case& c : porterDuff) {
        auto ctx = makeContext(4, 4);
        ctx->setFillColor(Color(0.2, 0.4, 0.6, 0.5));
        ctx->fillRect(Rect(0, 0, 4, 4));
        ctx->setBlendMode(c.mode);
        ctx->setFillColor(Color(0.8, 0.5, 0.1, 0.6));
        ctx->fillRect(Rect(0, 0, 4, 4));
        SCOPED_TRACE(int(c.mode));
        expectPixel((*ctx->makeImage())->pixel(2, 2), c.expected, 2);
    }
}

TEST(Drawing, StateStackClipAlphaAndDash) {
    auto ctx = makeContext(100, 20);
    ctx->save();
    ctx->clipToRect(Rect(0, 0, 50, 20));
    ctx->setAlpha(0.5);
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(0, 0, 100, 10));
    // The clip and the alpha were both set after save, so restore must drop both.
    ctx->restore();
    EXPECT_EQ(ctx->alpha(), 1);
    ImagePtr img = *ctx->makeImage();
    // White at alpha 0.5 gives 127.5, which lands on 128.
    EXPECT_EQ(alphaAt(*img, 10, 5), 128);
    EXPECT_EQ(alphaAt(*img, 60, 5), 0); // clipped

    // Dashes with a phase: on for [0, 5), off for [5, 15), on for [15, 25) ...
    ctx->setStrokeColor(Color::black());
    ctx->setLineWidth(2);
    ctx->setLineDash(5, {10, 10});
    ctx->moveTo(Point(0, 15));
    ctx->lineTo(Point(100, 15));
    // A width of 2 centred on y = 15 covers the whole pixel row 15, so the checked pixels are
    // either fully inked or empty.
    ctx->strokePath();
    img = *ctx->makeImage();
    EXPECT_EQ(alphaAt(*img, 2, 15), 255);
    EXPECT_EQ(alphaAt(*img, 10, 15), 0);
    EXPECT_EQ(alphaAt(*img, 20, 15), 255);
    ctx->setLineDash(0, {-1, 4}); // not a pattern: dashing off, no Cairo error state
    ctx->moveTo(Point(0, 18));
    ctx->lineTo(Point(100, 18));
    ctx->strokePath();
    // Because dashing is off, x = 10, which was a gap above, is inked here.
    EXPECT_EQ(alphaAt(**ctx->makeImage(), 10, 18), 255);
    ctx->restore(); // unbalanced: ignored
}

TEST(Drawing, ScaleOpaqueArcAndTransforms) {
    auto ctx = makeContext(10, 10, 2, Opaque::Yes);
    ImagePtr target = ctx->target();
    EXPECT_EQ(target->pixelWidth(), 20);
    ctx->setFillColor(Color(1, 0, 0));
    // The scale of 2 makes the backing store 20 pixels wide. The unit rectangle fills pixels 0 to
    // 1 in each direction, while size() stays in points.
    ctx->fillRect(Rect(0, 0, 1, 1)); // one point = 2 x 2 pixels
    ImagePtr img = *ctx->makeImage();
    EXPECT_EQ(img->scale(), 2);
    EXPECT_EQ(img->size(), Size(10, 10));
    EXPECT_EQ(img->pixel(1, 1), 0xffff0000u);
    EXPECT_EQ(img->pixel(2, 2), 0xff000000u); // opaque context starts black
    EXPECT_TRUE(img->isOpaque());

    // A clockwise quarter pie from 0 to 90 degrees covers the lower right (y down).
    auto pie = makeContext(40, 40);
    pie->moveTo(Point(20, 20));
    pie->addArc(Point(20, 20), 15, 0, M_PI / 2, true);
    pie->closePath();
    pie->fillPath();
    ImagePtr p = *pie->makeImage();
    // The pixel centre (28.5, 28.5) is about 12 from (20, 20), inside the radius of 15.
    EXPECT_EQ(alphaAt(*p, 28, 28), 255);
    EXPECT_EQ(alphaAt(*p, 28, 12), 0);

    auto t = makeContext(10, 10, 3);
    t->translate(2, 3);
    t->rotate(M_PI / 2);
    // A quarter turn maps (1, 0) to (0, 1), and the translation then gives (2, 4). The context's
    // scale of 3 does not appear in this matrix.
    Point mapped = t->ctm().apply(Point(1, 0));
    EXPECT_NEAR(mapped.x, 2, 1e-9);
    EXPECT_NEAR(mapped.y, 4, 1e-9);
    // A zero width and a zero scale are both refused.
    EXPECT_FALSE(Context::create(Size(0, 10)));
    EXPECT_FALSE(Context::create(Size(10, 10), 0));
}

TEST(Drawing, TransparencyLayerKnocksOutInsideItselfOnly) {
    auto ctx = makeContext(30, 10);
    ctx->setFillColor(Color(0, 0, 1, 1));
    ctx->fillRect(Rect(0, 0, 30, 10)); // blue underneath
    ctx->setAlpha(0.5);
    ctx->beginTransparencyLayer();
    // Inside the layer, alpha starts again at 1. The 0.5 set before the layer is applied once,
    // when the layer is composited.
    EXPECT_EQ(ctx->alpha(), 1);
    ctx->setFillColor(Color(1, 0, 0, 1));
    ctx->fillRect(Rect(0, 0, 20, 10)); // red on [0, 20)
    ctx->save();                       // left unbalanced: the layer's end restores it
    ctx->setBlendMode(BlendMode::DestinationOut);
    // DestinationOut removes what this layer holds under the rectangle, so on [10, 20) the layer
    // becomes clear and the blue below shows through unchanged.
    ctx->fillRect(Rect(10, 0, 20, 10)); // erases the red on [10, 20), not the blue
    ctx->endTransparencyLayer();
    EXPECT_EQ(ctx->alpha(), 0.5);
    EXPECT_EQ(ctx->blendMode(), BlendMode::Normal);
    ctx->restore(); // unbalanced: ignored
    ImagePtr img = *ctx->makeImage();
    expectPixel(img->pixel(5, 5), Color(0.5, 0, 0.5, 1)); // red at half alpha over blue
    expectPixel(img->pixel(15, 5), Color(0, 0, 1, 1));    // knocked out: the blue shows
    expectPixel(img->pixel(25, 5), Color(0, 0, 1, 1));
}
