#include "PixelHelpers.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace uitest;
using gfx::Color;
using gfx::Rect;

namespace {

ui::LayerPtr solid(Rect frame, Color color) {
    auto layer = ui::Layer::create();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

TEST(Renderer, CornerRadiusWithBorder) {
    // 20 x 20, radius 6, a 2-point red border over a blue fill; at scale 2 for finer corners.
    auto layer = solid({0, 0, 20, 20}, Color(0, 0, 1));
    layer->setCornerRadius(6);
    layer->setBorderWidth(2);
    layer->setBorderColor(Color(1, 0, 0));
    auto image = renderPlaced(*layer, {20, 20}, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelAt(*image, 20, 20), kBlue); // centre
    EXPECT_EQ(pixelAt(*image, 1, 20), kRed);   // left edge, inside the 4-pixel band
    EXPECT_EQ(pixelAt(*image, 20, 38), kRed);  // bottom edge
    EXPECT_EQ(pixelAt(*image, 5, 20), kBlue);  // just inside the band
    EXPECT_EQ(pixelAt(*image, 0, 0), kClear);  // cut corner
    EXPECT_EQ(pixelAt(*image, 39, 39), kClear);
    // Along the diagonal the rounded border runs at (1 - 1/sqrt 2) * 12 px ~ 3.5 px from the
    // corner, 4 px thick: pixel 5 is red, pixel 9 is blue.
    EXPECT_EQ(pixelAt(*image, 5, 5), kRed);
    EXPECT_EQ(pixelAt(*image, 10, 10), kBlue);
}

TEST(Renderer, ShadowComesFromWhatIsDrawnNotFromTheBounds) {
    // A transparent 40 x 40 layer whose only content is a 10 x 10 white square at its top left.
    auto layer = ui::Layer::create();
    layer->setFrame({0, 0, 40, 40});
    layer->addSublayer(solid({0, 0, 10, 10}, Color(1, 1, 1)));
    layer->setShadowOpacity(1);
    layer->setShadowRadius(0);
    layer->setShadowOffset({10, 10});
    auto image = renderPlaced(*layer, {40, 40});
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelAt(*image, 5, 5), kWhite);   // the content sits on top
    EXPECT_EQ(pixelAt(*image, 15, 15), kBlack); // its shadow, moved by the offset
    EXPECT_EQ(pixelAt(*image, 25, 25), kClear); // inside the bounds but nothing drawn there
    EXPECT_EQ(pixelAt(*image, 35, 5), kClear);
}

TEST(Renderer, ShadowIsBlurredBySigmaAndTakesColourAndOpacity) {
    auto layer = solid({10, 10, 20, 20}, Color(1, 1, 1));
    layer->setShadowOpacity(0.5);
    layer->setShadowColor(Color(1, 0, 0));
    layer->setShadowRadius(2);
    layer->setShadowOffset({0, 20}); // below the square, clear of it
    auto image = renderPlaced(*layer, {40, 60});
    ASSERT_TRUE(image);
    // Deep inside: half-opaque red. On the edge of the shape: half of that. Far out: nothing.
    EXPECT_TRUE(pixelAt(*image, 20, 40).near({128, 128, 0, 0}, 2)) << pixelAt(*image, 20, 40);
    int edgeAlpha = pixelAt(*image, 20, 49).a; // 0.5 px inside the bottom edge at 50
    EXPECT_NEAR(edgeAlpha, 128 * 0.6, 12);
    EXPECT_EQ(pixelAt(*image, 20, 58).a, 0);
    EXPECT_EQ(pixelAt(*image, 20, 20), kWhite);
}

TEST(Renderer, MaskCutsTheShadowToo) {
    // Content 0..20 with a sharp shadow offset by (20, 0); the mask covers only x < 30, so the
    // shadow (x 20..40) survives in 20..30 only.
    auto layer = solid({0, 0, 20, 20}, Color(0, 1, 0));
    layer->setShadowOpacity(1);
    layer->setShadowRadius(0);
    layer->setShadowOffset({20, 0});
    auto mask = ui::ShapeLayer::create();
    mask->setFrame({0, 0, 30, 20});
    gfx::Path path;
    path.addRect({0, 0, 30, 20});
    mask->setPath(path);
    layer->setMask(mask);
    auto image = renderPlaced(*layer, {50, 20});
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelAt(*image, 10, 10), kGreen);
    EXPECT_EQ(pixelAt(*image, 25, 10), kBlack);
    EXPECT_EQ(pixelAt(*image, 35, 10), kClear);
}

TEST(Renderer, MaskAlphaScalesTheContent) {
    auto layer = solid({0, 0, 10, 10}, Color(1, 1, 1));
    layer->setMask(solid({0, 0, 10, 10}, Color(0, 0, 0, 0.5)));
    auto image = renderPlaced(*layer, {10, 10});
    EXPECT_TRUE(pixelAt(*image, 5, 5).near({128, 128, 128, 128}, 1)) << pixelAt(*image, 5, 5);
    // An empty mask shows nothing.
    layer->setMask(ui::Layer::create());
    image = renderPlaced(*layer, {10, 10});
    EXPECT_EQ(pixelAt(*image, 5, 5), kClear);
}

TEST(Renderer, ZPositionOrdersSiblingsStably) {
    auto root = ui::Layer::create();
    root->setFrame({0, 0, 30, 10});
    auto red = solid({0, 0, 20, 10}, Color(1, 0, 0));
    auto blue = solid({10, 0, 20, 10}, Color(0, 0, 1));
    auto green = solid({5, 0, 10, 10}, Color(0, 1, 0));
    root->addSublayer(red);
    root->addSublayer(blue);
    root->addSublayer(green);
    // Plain order: green on top of both.
    auto image = renderPlaced(*root, {30, 10});
    EXPECT_EQ(pixelAt(*image, 12, 5), kGreen);
    // Red lifted above the others; green and blue keep their order (z 0 each).
    red->setZPosition(1);
    image = renderPlaced(*root, {30, 10});
    EXPECT_EQ(pixelAt(*image, 12, 5), kRed);
    EXPECT_EQ(pixelAt(*image, 17, 5), kRed);
    EXPECT_EQ(pixelAt(*image, 25, 5), kBlue);
    green->setZPosition(-1);
    blue->setZPosition(-1);
    image = renderPlaced(*root, {30, 10});
    EXPECT_EQ(pixelAt(*image, 22, 5), kBlue);
}

TEST(Renderer, GroupOpacityDiffersFromPerLayerOpacity) {
    auto build = [](double parentOpacity, double childOpacity) {
        auto parent = ui::Layer::create();
        parent->setFrame({0, 0, 30, 10});
        parent->setOpacity(parentOpacity);
        auto red = solid({0, 0, 20, 10}, Color(1, 0, 0));
        auto blue = solid({10, 0, 20, 10}, Color(0, 0, 1));
        red->setOpacity(childOpacity);
        blue->setOpacity(childOpacity);
        parent->addSublayer(red);
        parent->addSublayer(blue);
        return renderPlaced(*parent, {30, 10});
    };
    // As a group, the overlap is blue at half strength: red does not show through.
    auto group = build(0.5, 1);
    EXPECT_TRUE(pixelAt(*group, 15, 5).near({128, 0, 0, 128}, 1)) << pixelAt(*group, 15, 5);
    // Each child at half: blue over red, both visible.
    auto each = build(1, 0.5);
    EXPECT_TRUE(pixelAt(*each, 15, 5).near({191, 64, 0, 128}, 1)) << pixelAt(*each, 15, 5);
    EXPECT_TRUE(pixelAt(*each, 5, 5).near({128, 128, 0, 0}, 1));
}

TEST(Renderer, PerspectiveLayerCornersLandWhereTheHomographyPutsThem) {
    // A 100 x 100 layer centred at (100, 100), turned 40 degrees about y with perspective 1/300.
    auto layer = solid({50, 50, 100, 100}, Color(1, 0, 0));
    gfx::Transform3D perspective;
    perspective.m34 = -1.0 / 300;
    gfx::Transform3D tilt = gfx::Transform3D::rotation(40 * M_PI / 180, 0, 1, 0).concatenating(perspective);
    layer->setTransform(tilt);
    auto image = renderPlaced(*layer, {200, 200});
    ASSERT_TRUE(image);
    gfx::Point corners[4] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    gfx::Point projected[4];
    gfx::Point centroid;
    for (int i = 0; i < 4; ++i) {
        auto p = tilt.apply(corners[i]);
        ASSERT_TRUE(p);
        projected[i] = *p + gfx::Point{100, 100};
        centroid += projected[i] / 4;
    }
    // The tilt makes a trapezoid: one side comes nearer and is taller than the other.
    EXPECT_GT(std::abs(std::abs(projected[1].y - projected[2].y) - std::abs(projected[0].y - projected[3].y)),
              10);
    for (auto corner : projected) {
        gfx::Point toward = (centroid - corner) / (centroid - corner).length();
        gfx::Point inside = corner + toward * 3, outside = corner - toward * 3;
        EXPECT_EQ(pixelAt(*image, int(inside.x), int(inside.y)), kRed) << inside.x << "," << inside.y;
        EXPECT_EQ(pixelAt(*image, int(outside.x), int(outside.y)), kClear) << outside.x << "," << outside.y;
    }
}

// Where a tilted layer sits does not change how it is drawn: moved by whole pixels, it shows the
// same pixels moved.
TEST(Renderer, TiltedLayerLooksTheSameWhereverItSits) {
    auto build = [](gfx::Point position) {
        auto layer = solid({0, 0, 100, 60}, Color(0, 0, 1, 0.5));
        layer->addSublayer(solid({10, 10, 50, 20}, Color(1, 0, 0)));
        layer->setPosition(position);
        gfx::Transform3D perspective;
        perspective.m34 = -1.0 / 150;
        layer->setTransform(
            gfx::Transform3D::rotation(35 * M_PI / 180, 0.3, 1, 0).concatenating(perspective));
        return renderPlaced(*layer, {700, 500}, 2);
    };
    auto near = build({80, 60}), far = build({580, 420});
    ASSERT_TRUE(near && far);
    int differing = 0, painted = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            painted += near->pixel(x, y) != 0;
            differing += near->pixel(x, y) != far->pixel(x + 1000, y + 720);
        }
    EXPECT_GT(painted, 10000);
    EXPECT_EQ(differing, 0);
}

TEST(Renderer, PerspectiveBehindTheViewerIsClipped) {
    // Turned nearly edge-on with a strong perspective: the far half has w <= 0 and is not drawn,
    // and nothing crashes or fills the canvas.
    auto layer = solid({0, 0, 200, 100}, Color(1, 0, 0));
    gfx::Transform3D perspective;
    perspective.m34 = -1.0 / 50;
    layer->setTransform(gfx::Transform3D::rotation(80 * M_PI / 180, 0, 1, 0).concatenating(perspective));
    auto image = renderPlaced(*layer, {200, 100});
    ASSERT_TRUE(image);
    // The near edge (local x = 100, w = 1 + 100 sin 80 / 50) lands about 6 points right of the
    // centre, 34 high; 5 points right of the centre the layer is about 43 high, and it grows towards
    // w = 0 on the left until it fills the canvas's height. Right of the near edge nothing is drawn.
    const struct {
        int x, y;
        Pixel expected;
    } probes[] = {
        {105, 50, kRed}, {105, 35, kRed},   {105, 20, kClear}, {5, 2, kRed},     {5, 97, kRed},
        {60, 50, kRed},  {115, 50, kClear}, {195, 50, kClear}, {195, 2, kClear},
    };
    for (const auto& probe : probes)
        EXPECT_EQ(pixelAt(*image, probe.x, probe.y), probe.expected) << probe.x << "," << probe.y;
}

// A tilted layer is warped from a flat picture of it kept between frames. Whatever changes inside
// it after a frame must show on the next one exactly as it shows in a tree that was never drawn.
TEST(Renderer, TiltedLayerShowsEveryChangeInsideItOnTheNextFrame) {
    struct Tree {
        ui::LayerPtr tilted, child, pictured;
        gfx::ImagePtr picture;
    };
    auto fill = [](gfx::Image& image, uint32_t argb) {
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x)
                image.setPixel(x, y, argb);
        image.markDirty();
    };
    auto build = [&] {
        Tree t;
        t.tilted = solid({20, 10, 100, 60}, Color(0, 0, 1, 0.5));
        t.child = solid({10, 10, 40, 20}, Color(1, 0, 0));
        t.picture = gfx::Image::create(8, 8).value();
        fill(*t.picture, 0xff00ff00u);
        t.pictured = ui::Layer::create();
        t.pictured->setFrame({5, 5, 10, 10});
        t.pictured->setContents(t.picture);
        t.child->addSublayer(t.pictured);
        t.tilted->addSublayer(t.child);
        return t;
    };
    auto tilt = [](double degrees) {
        gfx::Transform3D perspective;
        perspective.m34 = -1.0 / 300;
        return gfx::Transform3D::rotation(degrees * M_PI / 180, 0.2, 1, 0).concatenating(perspective);
    };
    const struct {
        const char* name;
        std::function<void(Tree&)> change;
    } changes[] = {
        {"nothing: only turned further", [](Tree&) {}},
        {"a sublayer's colour", [](Tree& t) { t.child->setBackgroundColor(Color(1, 1, 0)); }},
        {"a sublayer moved",
         [](Tree& t) {
             t.child->setPosition({60, 35});
         }},
        {"a layer below hidden", [](Tree& t) { t.pictured->setHidden(true); }},
        {"a layer added below",
         [](Tree& t) {
             t.child->addSublayer(solid({30, 0, 10, 10}, Color(1, 1, 1)));
         }},
        {"a picture drawn into in place", [&](Tree& t) { fill(*t.picture, 0xff0000ffu); }},
        {"the tilted layer's own shadow", [](Tree& t) { t.tilted->setShadowOpacity(1); }},
        {"the tilted layer's own opacity", [](Tree& t) { t.tilted->setOpacity(0.5); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        Tree drawn = build();
        drawn.tilted->setTransform(tilt(30));
        ASSERT_TRUE(renderPlaced(*drawn.tilted, {140, 80}, 2));
        drawn.tilted->setTransform(tilt(35));
        c.change(drawn);
        Tree fresh = build();
        fresh.tilted->setTransform(tilt(35));
        c.change(fresh);
        auto next = renderPlaced(*drawn.tilted, {140, 80}, 2),
             expected = renderPlaced(*fresh.tilted, {140, 80}, 2);
        ASSERT_TRUE(next && expected);
        int differing = 0;
        for (int y = 0; y < next->pixelHeight(); ++y)
            for (int x = 0; x < next->pixelWidth(); ++x)
                differing += next->pixel(x, y) != expected->pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST(Renderer, MasksToBoundsClipsSublayersToTheRoundedBounds) {
    auto layer = solid({0, 0, 20, 20}, Color(0, 0, 1, 0));
    layer->setCornerRadius(10);
    layer->setMasksToBounds(true);
    layer->addSublayer(solid({-10, -10, 40, 40}, Color(1, 0, 0)));
    auto image = renderPlaced(*layer, {30, 30});
    EXPECT_EQ(pixelAt(*image, 10, 10), kRed);
    EXPECT_EQ(pixelAt(*image, 1, 1), kClear);   // outside the circle
    EXPECT_EQ(pixelAt(*image, 25, 10), kClear); // outside the bounds
    layer->setMasksToBounds(false);
    image = renderPlaced(*layer, {30, 30});
    EXPECT_EQ(pixelAt(*image, 1, 1), kRed);
}

TEST(Renderer, RenderingAtScaleTwoMatchesScaleOne) {
    auto root = solid({0, 0, 30, 30}, Color(1, 1, 1));
    auto child = solid({5, 5, 10, 10}, Color(0, 0, 1));
    child->setAffineTransform(gfx::AffineTransform::rotation(M_PI / 2));
    root->addSublayer(child);
    auto one = renderPlaced(*root, {30, 30}, 1);
    auto two = renderPlaced(*root, {30, 30}, 2);
    ASSERT_EQ(two->pixelWidth(), 60);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(pixelAt(*one, x, y), pixelAt(*two, 2 * x + 1, 2 * y + 1)) << x << "," << y;
}

TEST(Renderer, ContentsFollowTheGravity) {
    auto image = gfx::Image::create(10, 20).value(); // 10 x 20 points at contents scale 1
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            image->setPixel(x, y, 0xff00ff00);
    image->markDirty();
    auto layer = ui::Layer::create();
    layer->setFrame({0, 0, 40, 40});
    layer->setContents(image);
    layer->setContentsGravity(ui::ContentsGravity::ResizeAspect); // 20 x 40 centred
    auto out = renderPlaced(*layer, {40, 40});
    EXPECT_EQ(pixelAt(*out, 20, 20), kGreen);
    EXPECT_EQ(pixelAt(*out, 5, 20), kClear);
    layer->setContentsGravity(ui::ContentsGravity::TopLeft);
    out = renderPlaced(*layer, {40, 40});
    EXPECT_EQ(pixelAt(*out, 5, 15), kGreen);
    EXPECT_EQ(pixelAt(*out, 15, 15), kClear);
    layer->setContentsScale(2); // now 5 x 10 points
    out = renderPlaced(*layer, {40, 40});
    EXPECT_EQ(pixelAt(*out, 4, 9), kGreen);
    EXPECT_EQ(pixelAt(*out, 6, 9), kClear);
}

TEST(Renderer, GradientAndShapeLayers) {
    auto gradient = ui::GradientLayer::create();
    gradient->setFrame({0, 0, 100, 10});
    gradient->setColors({Color(1, 0, 0), Color(0, 0, 1)});
    gradient->setStartPoint({0, 0.5});
    gradient->setEndPoint({1, 0.5});
    auto out = renderPlaced(*gradient, {100, 10});
    EXPECT_TRUE(pixelAt(*out, 0, 5).near(kRed, 3));
    EXPECT_TRUE(pixelAt(*out, 99, 5).near(kBlue, 3));
    EXPECT_TRUE(pixelAt(*out, 50, 5).near({255, 127, 0, 127}, 3)) << pixelAt(*out, 50, 5);

    auto shape = ui::ShapeLayer::create();
    shape->setFrame({0, 0, 20, 20});
    gfx::Path path;
    path.addRect({4, 4, 12, 12});
    shape->setPath(path);
    shape->setFillColor(Color(0, 1, 0));
    shape->setStrokeColor(Color(1, 0, 0));
    shape->setLineWidth(2);
    out = renderPlaced(*shape, {20, 20});
    EXPECT_EQ(pixelAt(*out, 10, 10), kGreen);
    EXPECT_EQ(pixelAt(*out, 3, 10), kRed); // stroke straddles x = 4
    EXPECT_EQ(pixelAt(*out, 1, 10), kClear);
}

TEST(Renderer, RasterizedLayerIsDrawnFromItsOwnBitmap) {
    // Rasterised at 1 pixel per point and drawn at scale 4: a 1-point stripe spreads over the
    // neighbouring pixels, where a vector render stays sharp.
    auto layer = solid({0, 0, 8, 8}, Color(0, 0, 0, 0));
    layer->addSublayer(solid({4, 0, 1, 8}, Color(1, 0, 0)));
    auto sharp = renderPlaced(*layer, {8, 8}, 4);
    layer->setShouldRasterize(true);
    auto soft = renderPlaced(*layer, {8, 8}, 4);
    EXPECT_EQ(pixelAt(*sharp, 15, 16), kClear);
    EXPECT_GT(pixelAt(*soft, 15, 16).a, 0);
    EXPECT_GT(pixelAt(*soft, 17, 16).a, 200);
}

TEST(Renderer, RasterizedLayerIsDrawnAgainWhenAnythingInItsTreeChanges) {
    // Each change is made after a render that kept the layer's bitmap; the next render shows it.
    auto layer = solid({0, 0, 8, 8}, Color(0, 0, 0, 0));
    layer->setShouldRasterize(true);
    auto sub = solid({0, 0, 4, 8}, Color(1, 0, 0));
    layer->addSublayer(sub);
    auto picture = gfx::Image::create(8, 8).value();
    auto shown = solid({4, 0, 4, 8}, Color(0, 0, 0, 0));
    shown->setContents(picture);
    layer->addSublayer(shown);
    auto expect = [&](Pixel left, Pixel right, const char* after) {
        auto out = renderPlaced(*layer, {8, 8});
        EXPECT_EQ(pixelAt(*out, 1, 4), left) << after;
        EXPECT_EQ(pixelAt(*out, 6, 4), right) << after;
    };
    expect(kRed, kClear, "first render");
    expect(kRed, kClear, "second render");
    sub->setBackgroundColor(Color(0, 0, 1));
    expect(kBlue, kClear, "a sublayer's colour");
    gfx::Context::forImage(picture)->fillRect({0, 0, 8, 8}); // black, drawn in place
    expect(kBlue, kBlack, "a picture drawn into in place");
    layer->addSublayer(solid({0, 0, 2, 8}, Color(0, 1, 0)));
    expect(kGreen, kBlack, "a sublayer added");
    auto mask = solid({4, 0, 4, 8}, Color(0, 0, 0));
    layer->setMask(mask);
    expect(kClear, kBlack, "a mask set");
}

// While something in its tree animates, a layer rasterised at the device's resolution is drawn
// straight (its bitmap would be new every frame) and shows what its bitmap would, within a level;
// one rasterised at another resolution is still drawn from its bitmap.
TEST(Renderer, RasterizedLayerWithAnAnimationInsideShowsTheSamePixels) {
    core::ManualClockScope clock;
    auto layer = solid({0, 0, 8, 8}, Color(0, 0, 0, 0));
    auto disc = solid({1, 1, 6, 6}, Color(1, 0, 0));
    disc->setCornerRadius(3); // antialiased edges
    layer->addSublayer(disc);
    layer->addSublayer(solid({4, 0, 1, 8}, Color(0, 0, 1)));
    auto fade = ui::Animation::create("opacity");
    fade->fromValue = 0.0;
    fade->toValue = 1.0;
    fade->duration = 1;
    disc->addAnimation(fade, "fade");
    clock.advance(0.4);
    const auto straight = renderPlaced(*layer, {8, 8}, 2);
    layer->setShouldRasterize(true);
    layer->setRasterizationScale(2);
    const auto rasterized = renderPlaced(*layer, {8, 8}, 2);
    int worst = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Pixel a = pixelAt(*straight, x, y), b = pixelAt(*rasterized, x, y);
            worst = std::max(
                {worst, std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    EXPECT_LE(worst, 1);
    EXPECT_GT(pixelAt(*rasterized, 6, 8).r, 0); // the disc, half faded in
    EXPECT_LT(pixelAt(*rasterized, 6, 8).r, 255);

    // At one pixel per point, drawn at four: still from the bitmap, the blue stripe spread out.
    layer->setRasterizationScale(1);
    const auto soft = renderPlaced(*layer, {8, 8}, 4);
    EXPECT_GT(pixelAt(*soft, 15, 16).a, 0);
    core::RunLoop::main().cancelAllTimers();
}

// A rasterised layer far larger than what its target can show (the selection frame of a steeply
// tilted element, or of a large picture shown shrunk, spans thousands of points) is drawn into a
// bitmap of what can show only, at no more pixels than it is shown at where its own scale would
// make many more: it costs what the target does, and shows the same pixels as drawn straight.
TEST(Renderer, RasterizedLayerFarLargerThanItsTargetIsBitmappedAsFarAsItShows) {
    struct Case {
        const char* what;
        double shrink;
        int worst; // the most a channel may differ from the straight render
    } cases[] = {
        {"its top left corner in sight", 1, 1},
        {"shown at a twentieth of its size", 0.05, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto layer = solid({0, 0, 6000, 6000}, Color(0, 0, 1, 0.5));
        layer->setCornerRadius(5);
        layer->setBorderWidth(1);
        layer->setBorderColor(Color(1, 1, 1));
        layer->setShadowOpacity(0.4);
        layer->setShadowRadius(1);
        layer->setShadowOffset({0, 1});
        layer->setPosition({30 + 3000 * c.shrink, 30 + 3000 * c.shrink});
        layer->setAffineTransform(gfx::AffineTransform::scale(c.shrink, c.shrink));
        auto root = solid({0, 0, 100, 100}, Color(1, 1, 1));
        root->addSublayer(layer);
        const auto straight = renderPlaced(*root, {100, 100}, 2);
        layer->setShouldRasterize(true);
        layer->setRasterizationScale(2);
        const testing_support::PeakResidentGrowth growth;
        const auto rasterized = renderPlaced(*root, {100, 100}, 2);
        // Whole, the bitmap would be 8192 pixels a side (256 MB) and its shadow's group as much
        // again.
        EXPECT_LT(growth.grown(), std::size_t(32) << 20);
        ASSERT_TRUE(straight && rasterized);
        // Away from the target's edges, where the straight render's shadow is blurred from a body
        // cut at the edge.
        int worst = 0;
        for (int y = 0; y < 196; ++y)
            for (int x = 0; x < 196; ++x) {
                const Pixel a = pixelAt(*straight, x, y), b = pixelAt(*rasterized, x, y);
                worst = std::max({worst, std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g),
                                  std::abs(a.b - b.b)});
            }
        EXPECT_LE(worst, c.worst);
    }
}

class Canvas : public ui::View {
public:
    using View::View;
    gfx::Rect drawnRect;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override {
        drawnRect = rect;
        context.setFillColor(Color(1, 0, 0));
        context.fillRect({-100, -100, 1000, 1000}); // clipped to the bounds
    }
};

TEST(Renderer, DrawRectIsInBoundsCoordinatesAndClipped) {
    auto root = ui::View::create({0, 0, 40, 40});
    auto canvas = std::make_shared<Canvas>(gfx::Rect{10, 10, 10, 10});
    canvas->setBounds({100, 100, 10, 10});
    root->addSubview(canvas);
    auto context = gfx::Context::create({40, 40}, 1).value();
    ui::Renderer::drawViewHierarchy(*root, *context, {0, 0, 40, 40});
    EXPECT_EQ(canvas->drawnRect, (Rect{100, 100, 10, 10}));
    EXPECT_EQ(pixelAt(*context->target(), 15, 15), kRed);
    EXPECT_EQ(pixelAt(*context->target(), 25, 15), kClear);
    EXPECT_EQ(pixelAt(*context->target(), 5, 5), kClear);
}

TEST(Renderer, SnapshotAndHiddenLayers) {
    auto layer = solid({0, 0, 10, 5}, Color(0, 0, 1));
    auto snap = ui::Renderer::snapshot(*layer, 3);
    ASSERT_TRUE(snap.ok());
    EXPECT_EQ((*snap)->pixelWidth(), 30);
    EXPECT_EQ((*snap)->pixelHeight(), 15);
    EXPECT_EQ(pixelAt(**snap, 29, 14), kBlue);
    layer->setHidden(true);
    snap = ui::Renderer::snapshot(*layer, 1);
    EXPECT_EQ(pixelAt(**snap, 5, 2), kClear);
}

} // namespace
