#include "PixelHelpers.h"

#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageOps.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScaledImageCache.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using gfx::Rect;
using uitest::pixelAt;

constexpr gfx::Size kScreen{200, 300};
constexpr double kScale = 2;

// The largest difference of any channel of any pixel.
int maxDifference(const gfx::Image& a, const gfx::Image& b) {
    int worst = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
        }
    }
    return worst;
}

gfx::ImagePtr fullRender(const ui::Layer& root) {
    auto context = gfx::Context::create(kScreen, kScale).value();
    ui::Renderer::render(root, *context);
    return context->target();
}

// Draws a diagonal line in the colour it is told, to see custom drawing redrawn.
class Scribble : public ui::View {
public:
    using View::View;
    gfx::Color color = gfx::Color(0, 0, 1);
    void drawRect(gfx::Context& context, const Rect& rect) override {
        context.setStrokeColor(color);
        context.setLineWidth(3);
        context.beginPath();
        context.moveTo(rect.origin);
        context.lineTo({rect.maxX(), rect.maxY()});
        context.strokePath();
    }
};

class ScreenRendererTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    ui::ViewPtr root = ui::View::create({{0, 0}, kScreen});
    ui::ViewPtr list = ui::View::create({0, 40, 200, 260});
    std::vector<ui::ViewPtr> cards;
    std::shared_ptr<Scribble> scribble = std::make_shared<Scribble>(Rect{10, 5, 60, 30});
    ui::ScreenRenderer screen{kScreen, kScale};

    ScreenRendererTest() {
        root->setBackgroundColor(gfx::Color::white());
        list->setClipsToBounds(true);
        list->setBackgroundColor(gfx::Color(0.9, 0.9, 0.9));
        root->addSubview(list);
        root->addSubview(scribble);
        for (int i = 0; i < 12; ++i) {
            auto card = ui::View::create({10.0 + (i % 2) * 95, 10.0 + (i / 2) * 60, 85, 50});
            card->setBackgroundColor(gfx::Color(0.1 * (i % 10), 0.5, 1 - 0.05 * i));
            card->layer()->setCornerRadius(8);
            card->layer()->setBorderWidth(1);
            auto badge = ui::View::create({5, 5, 20, 20});
            badge->setBackgroundColor(gfx::Color(1, 1, 1, 0.7));
            badge->layer()->setCornerRadius(10);
            card->addSubview(badge);
            list->addSubview(card);
            cards.push_back(card);
        }
    }
    ~ScreenRendererTest() override { core::RunLoop::main().cancelAllTimers(); }

    // Renders a frame and checks it against a fresh render of the whole tree.
    const std::vector<gfx::IntRect>& frame(int tolerance = 2) {
        const auto& rects = screen.render(*root->layer());
        auto expected = fullRender(*root->layer());
        EXPECT_LE(maxDifference(*screen.frame(), *expected), tolerance);
        return rects;
    }
    // A 1600 x 1200 photo of white and blue checks, 8 x 12 pixels each: drawn from another copy
    // than the exact one, it comes out visibly differently.
    static gfx::ImagePtr stripedPhoto() {
        auto photo = gfx::Image::create(1600, 1200).value();
        for (int y = 0; y < photo->pixelHeight(); ++y)
            for (int x = 0; x < photo->pixelWidth(); ++x)
                photo->row(y)[x] = (x / 8 + y / 12) % 2 ? 0xFFFFFFFFu : 0xFF2040C0u;
        photo->markDirty();
        return photo;
    }
    // A 160 x 120 view showing `photo`, added with no shrunk copies made yet; the next frame is
    // drawn whole.
    ui::ViewPtr showPhoto(const gfx::ImagePtr& photo) {
        ui::ScaledImageCache::shared().clear();
        auto view = ui::View::create({10, 10, 160, 120});
        view->layer()->setContents(photo);
        root->addSubview(view);
        screen.setNeedsFullRedraw();
        return view;
    }
    // Whether the rectangles cover the point (in points).
    static bool covers(const std::vector<gfx::IntRect>& rects, gfx::Point p) {
        return std::any_of(rects.begin(), rects.end(), [&](const gfx::IntRect& r) {
            return r.toRect().contains({p.x * kScale, p.y * kScale});
        });
    }
    static double area(const std::vector<gfx::IntRect>& rects) {
        double total = 0;
        for (const auto& r : rects)
            total += double(r.width) * r.height;
        return total;
    }
};

TEST_F(ScreenRendererTest, RedrawsOnlyWhatChangedAndMatchesAWholeRender) {
    EXPECT_EQ(area(frame()), kScreen.width * kScreen.height * kScale * kScale);
    EXPECT_TRUE(screen.render(*root->layer()).empty()); // nothing changed

    struct Case {
        const char* name;
        std::function<void()> change;
        gfx::Point inside;  // a point the redrawn part must cover
        gfx::Point outside; // and one it must leave alone
    } cases[] = {
        {"a colour", [this] { cards[3]->setBackgroundColor(gfx::Color(1, 0, 0)); }, {150, 125}, {50, 280}},
        {"a view moved",
         [this] {
             cards[0]->setCenter({60, 45});
         },
         {20, 55},
         {150, 280}},
        {"a view removed", [this] { cards[5]->removeFromSuperview(); }, {150, 200}, {50, 60}},
        {"a view hidden", [this] { cards[4]->setHidden(true); }, {50, 180}, {150, 60}},
        {"custom drawing asked again",
         [this] {
             scribble->color = gfx::Color(1, 0, 0);
             scribble->setNeedsDisplay();
         },
         {40, 20},
         {100, 200}},
        {"a badge inside a card", [this] { cards[7]->subviews()[0]->setAlpha(0.2); }, {120, 245}, {50, 60}},
    };
    for (const auto& c : cases) {
        c.change();
        const auto& rects = frame();
        EXPECT_TRUE(covers(rects, c.inside)) << c.name;
        EXPECT_FALSE(covers(rects, c.outside)) << c.name;
        EXPECT_LT(area(rects), 0.4 * kScreen.width * kScreen.height * kScale * kScale) << c.name;
    }
}

TEST_F(ScreenRendererTest, MovingLayersAreDrawnFromTheirPicturesOnWholePixels) {
    frame();
    // The cards the list shows at its offset.
    auto onScreen = [&] {
        size_t n = 0;
        for (const auto& card : cards)
            n += card->frame().intersects(list->bounds());
        return n;
    };
    // Scroll the list's content by half points: whole pixels at scale 2.
    for (int step = 1; step <= 6; ++step) {
        list->setBounds({0, 7.5 * step, 200, 260});
        frame();
        if (step >= 3) {
            EXPECT_EQ(screen.statistics().picturesMade, 0u) << step;
            EXPECT_EQ(screen.statistics().drawnFromPictures, onScreen()) << step;
        }
    }
    EXPECT_EQ(screen.statistics().pictures, onScreen());
    size_t shown = onScreen();

    // A card that changes inside is drawn anew, then kept again once it moves unchanged.
    cards[2]->subviews()[0]->setBackgroundColor(gfx::Color(0, 0, 0));
    list->setBounds({0, 50, 200, 260});
    frame();
    EXPECT_EQ(screen.statistics().drawnFromPictures, shown - 1);
    list->setBounds({0, 47.5, 200, 260});
    frame();
    EXPECT_EQ(screen.statistics().picturesMade, 1u);

    // Off-grid offsets put the pictures on the nearest pixel: close to, not exactly, a whole render.
    list->setBounds({0, 55.3, 200, 260});
    frame(255);
    auto expected = fullRender(*root->layer());
    EXPECT_GT(maxDifference(*screen.frame(), *expected), 0);
    list->setBounds({0, 55.6, 200, 260});
    frame(255);
    // Cards that leave the screen give up their pictures.
    list->setBounds({0, 800, 200, 260});
    frame();
    EXPECT_EQ(screen.statistics().pictures, 0u);
}

TEST_F(ScreenRendererTest, AnimatedLayersAreRedrawnEveryFrame) {
    frame();
    ui::View::animate(1, [&] { cards[1]->setAlpha(0.2); });
    for (int i = 0; i < 3; ++i) {
        clock.advance(0.25);
        const auto& rects = frame();
        EXPECT_TRUE(covers(rects, {150, 75})) << i;
    }
    clock.advance(1);
    frame();
    EXPECT_TRUE(screen.render(*root->layer()).empty());
}

// A tree nothing changed in is taken as the last frame left it, without a look at its layers; a
// change anywhere inside it, however deep, is still seen, and the tree is taken as it is again after.
TEST_F(ScreenRendererTest, AnUnchangedTreeIsTakenAsItWasAndAChangeDeepInsideIsStillSeen) {
    frame();
    frame();
    const size_t all = screen.statistics().layersVisited;
    EXPECT_EQ(screen.statistics().layersRetaken, all - 1) << "all but the window's own layer";

    const ui::ViewPtr badge = cards[3]->subviews()[0];
    const ui::ViewPtr dot = ui::View::create({2, 2, 6, 6});
    dot->setBackgroundColor(gfx::Color(0, 0, 0));
    struct Case {
        const char* name;
        std::function<void()> change;
        gfx::Point inside; // a point the redrawn part must cover
    } cases[] = {
        {"a badge's colour", [&] { badge->setBackgroundColor(gfx::Color(1, 0, 0)); }, {120, 125}},
        {"a view added inside a badge", [&] { badge->addSubview(dot); }, {115, 120}},
        {"that view moved",
         [&] {
             dot->setCenter({12, 12});
         },
         {122, 127}},
        {"that view removed", [&] { dot->removeFromSuperview(); }, {122, 127}},
        {"a badge hidden", [&] { cards[6]->subviews()[0]->setHidden(true); }, {25, 245}},
        {"a card put on top of another", [&] { list->insertSubview(cards[0], 100); }, {50, 65}},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_TRUE(covers(frame(), c.inside)) << c.name;
        EXPECT_LT(screen.statistics().layersRetaken, all - 1) << c.name;
        frame();
        EXPECT_EQ(screen.statistics().layersRetaken + 1, screen.statistics().layersVisited) << c.name;
    }

    // An animation deep inside is walked through on every frame it runs, and seen when it ends.
    ui::View::animate(1, [&] { badge->setAlpha(0.3); });
    for (int i = 0; i < 3; ++i) {
        clock.advance(0.25);
        EXPECT_TRUE(covers(frame(), {120, 125})) << i;
    }
    clock.advance(1);
    frame();
    frame();
    EXPECT_TRUE(screen.render(*root->layer()).empty());
    EXPECT_EQ(screen.statistics().layersRetaken + 1, screen.statistics().layersVisited);
}

// A layer under a projection is drawn flat and warped as one: a change anywhere in its tree (a
// sublayer faded out, a mask drawn into in place, a colour) redraws it, and the frame is what a
// whole render of the tree draws.
TEST_F(ScreenRendererTest, AChangeInsideATreeUnderAProjectionRedrawsIt) {
    auto tilted = ui::View::create({30, 60, 140, 100});
    gfx::Transform3D tilt;
    tilt.m34 = -0.004;
    tilted->layer()->setTransform(tilt.rotatedBy(0.6, 0, 1, 0));
    auto content = ui::View::create({0, 0, 140, 100});
    content->setBackgroundColor(gfx::Color(0.2, 0.4, 0.9));
    auto mask = gfx::Image::create(140, 100).value();
    gfx::Context::forImage(mask)->fillRect({0, 0, 140, 100}); // opaque: all shows
    auto maskLayer = ui::Layer::create();
    maskLayer->setFrame({0, 0, 140, 100});
    maskLayer->setContents(mask);
    content->layer()->setMask(maskLayer);
    auto pointer = ui::View::create({50, 40, 20, 20});
    pointer->setBackgroundColor(gfx::Color(0.16, 1, 0.17, 0.5));
    tilted->addSubview(content);
    tilted->addSubview(pointer);
    root->addSubview(tilted);
    frame();
    ASSERT_TRUE(screen.render(*root->layer()).empty());

    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a sublayer faded out", [&] { pointer->setAlpha(0); }},
        {"a sublayer's colour", [&] { content->setBackgroundColor(gfx::Color(0.9, 0.3, 0.1)); }},
        {"its mask drawn into in place",
         [&] {
             auto erase = gfx::Context::forImage(mask);
             erase->setBlendMode(gfx::BlendMode::Clear);
             erase->fillRect({0, 30, 140, 40});
         }},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_TRUE(covers(frame(), {100, 110})) << c.name;
        EXPECT_TRUE(screen.render(*root->layer()).empty()) << c.name << ": nothing is left to redraw";
    }
}

TEST_F(ScreenRendererTest, ALargePictureShownSmallIsShrunkOnceAndReused) {
    auto photo = gfx::Image::create(1600, 1200).value();
    {
        auto draw = gfx::Context::forImage(photo);
        draw->setFillColor(gfx::Color(0.2, 0.4, 0.8));
        draw->fillRect({0, 0, 1600, 1200});
        draw->setFillColor(gfx::Color(1, 1, 0));
        draw->fillEllipse({400, 300, 800, 600});
    }
    ui::ScaledImageCache::shared().clear();
    for (int i = 0; i < 4; ++i) {
        auto thumb = ui::View::create({5.0 + 45 * i, 5, 40, 30});
        thumb->layer()->setContents(photo);
        root->addSubview(thumb);
    }
    // Drawn shrunk from 1600 x 1200 to 80 x 60 pixels: one copy serves all four, every frame.
    screen.setNeedsFullRedraw();
    screen.render(*root->layer());
    EXPECT_EQ(ui::ScaledImageCache::shared().count(), 1u);
    root->subviews().back()->setCenter({100, 200});
    screen.render(*root->layer());
    EXPECT_EQ(ui::ScaledImageCache::shared().count(), 1u);
    // The middle of a thumbnail is the ellipse's colour, its corner the background's.
    const gfx::Image& shown = *screen.frame();
    EXPECT_TRUE(pixelAt(shown, 50, 40).near({255, 255, 255, 0}, 3)) << pixelAt(shown, 50, 40);
    EXPECT_TRUE(pixelAt(shown, 12, 12).near({255, 51, 102, 204}, 3)) << pixelAt(shown, 12, 12);
}

// A pinch: the photo's shown size changes every frame. It is drawn from one power-of-two level
// meanwhile (no new copy per frame), and from an exact copy again once its size holds still.
TEST_F(ScreenRendererTest, APictureShownAtANewSizeEveryFrameComesFromAPowerOfTwoLevel) {
    auto photo = gfx::Image::create(1600, 1200).value();
    {
        auto draw = gfx::Context::forImage(photo);
        draw->setFillColor(gfx::Color(0.2, 0.4, 0.8));
        draw->fillRect({0, 0, 1600, 1200});
    }
    ui::ScaledImageCache& cache = ui::ScaledImageCache::shared();
    auto view = showPhoto(photo);
    screen.render(*root->layer());
    EXPECT_EQ(cache.count(), 1u) << "shown once: the exact 320 x 240 copy";
    for (int frame = 1; frame <= 10; ++frame) {
        view->setFrame({10, 10, 160 + 2.0 * frame, 120 + 1.5 * frame});
        screen.render(*root->layer());
    }
    // 340 x 255 pixels and up: the 400 x 300 level, made once (on a worker).
    core::WorkerPool::shared().waitIdle();
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_TRUE(pixelAt(*screen.frame(), 100, 100).near({255, 51, 102, 204}, 3))
        << pixelAt(*screen.frame(), 100, 100);
    EXPECT_EQ(ui::ScaledImageCache::levelSize(*photo, 360, 270), std::pair(400, 300));
    EXPECT_TRUE(cache.cachedCopy(photo, 400, 300));
    EXPECT_EQ(ui::ScaledImageCache::levelSize(*photo, 1000, 750), std::pair(1600, 1200))
        << "halving once is already too much";
    // Held still: the exact copy of that size.
    screen.setNeedsFullRedraw();
    screen.render(*root->layer());
    core::WorkerPool::shared().waitIdle();
    EXPECT_EQ(cache.count(), 3u);
}

// A snapshot or an export shows a picture from its exact copy, however the window last showed it,
// and leaves the window's record of sizes alone: the window's next frame at an unchanged size is
// not taken for a pinch.
TEST_F(ScreenRendererTest, AWholePictureIsDrawnFromTheExactCopyWhateverTheWindowShowed) {
    // Stripes: drawn from a level, filtered on the fly, they come out differently.
    auto photo = stripedPhoto();
    ui::ScaledImageCache& cache = ui::ScaledImageCache::shared();
    auto view = showPhoto(photo);
    auto snapshot = [&] { return ui::Renderer::snapshot(*view->layer(), 1.5).value(); };
    const gfx::ImagePtr alone = snapshot(); // 240 x 180: the exact copy
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        screen.setNeedsFullRedraw();
        screen.render(*root->layer()); // 320 x 240
        core::WorkerPool::shared().waitIdle();
        EXPECT_LE(maxDifference(*snapshot(), *alone), 2) << "the snapshot after a frame";
    }
    EXPECT_FALSE(cache.cachedCopy(photo, 400, 300)) << "no level was made: nothing moved";
}

// A frame does not wait for a shrunk copy it lacks when another copy of the picture is there: that
// one stands in, the copy is made on a worker, and its arrival asks for a frame that shows it.
TEST_F(ScreenRendererTest, AStandInShowsUntilTheCopyIsMadeThenTheCopyIsDrawn) {
    // Stripes: a copy of another size, stretched, shows them a little differently.
    auto photo = stripedPhoto();
    ui::ScaledImageCache& cache = ui::ScaledImageCache::shared();
    auto view = showPhoto(photo);
    frame(); // the first copy of a picture is made before it shows
    ASSERT_EQ(cache.count(), 1u);

    // Pinched: its 400 x 300 level is missing; then held still: its exact copy is missing.
    view->setFrame({10, 10, 175, 131.25});
    std::vector<gfx::ImagePtr> standIns;
    for (const char* step : {"pinched", "held still"}) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(covers(screen.render(*root->layer()), {90, 70}));
        standIns.push_back(gfx::cropImage(*screen.frame(), {0, 0, 400, 600}).value());
        (void)ui::Renderer::takeNeedsRedraw();
        core::WorkerPool::shared().waitIdle();
        core::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(ui::Renderer::takeNeedsRedraw()) << "the copy's arrival asks for a frame";
    }
    EXPECT_EQ(cache.count(), 3u); // the first copy, the level and the exact copy
    EXPECT_TRUE(covers(screen.render(*root->layer()), {90, 70}));
    auto expected = fullRender(*root->layer());
    EXPECT_LE(maxDifference(*screen.frame(), *expected), 2);
    for (const auto& standIn : standIns)
        EXPECT_GT(maxDifference(*standIn, *expected), 2) << "a stand-in was shown meanwhile";
    EXPECT_TRUE(screen.render(*root->layer()).empty()) << "nothing is left to redraw";
}

TEST_F(ScreenRendererTest, APictureChangedInPlaceIsNeverShownFromAStaleShrunkCopy) {
    auto photo = gfx::Image::create(1600, 1200).value();
    gfx::Context::forImage(photo)->fillRect({0, 0, 1600, 1200}); // black
    ui::ScaledImageCache::shared().clear();
    auto thumb = ui::View::create({5, 5, 40, 30});
    // Shown through another image over the same pixels: a change through either counts.
    thumb->layer()->setContents(photo->withScale(1));
    root->addSubview(thumb);
    screen.setNeedsFullRedraw();
    screen.render(*root->layer());
    ASSERT_TRUE(pixelAt(*screen.frame(), 50, 40).near({255, 0, 0, 0}, 3)) << pixelAt(*screen.frame(), 50, 40);

    // Drawn into through a context, then written pixel by pixel and marked dirty.
    {
        auto draw = gfx::Context::forImage(photo);
        draw->setFillColor(gfx::Color(0, 1, 0));
        draw->fillRect({0, 0, 1600, 1200});
    }
    screen.setNeedsFullRedraw();
    screen.render(*root->layer());
    EXPECT_TRUE(pixelAt(*screen.frame(), 50, 40).near({255, 0, 255, 0}, 3))
        << pixelAt(*screen.frame(), 50, 40);

    for (int y = 0; y < photo->pixelHeight(); ++y)
        std::fill_n(photo->row(y), photo->pixelWidth(), 0xFFFF00FFu);
    photo->markDirty();
    screen.setNeedsFullRedraw();
    screen.render(*root->layer());
    EXPECT_TRUE(pixelAt(*screen.frame(), 50, 40).near({255, 255, 0, 255}, 3))
        << pixelAt(*screen.frame(), 50, 40);
    EXPECT_EQ(ui::ScaledImageCache::shared().count(), 1u); // the stale copies are replaced, not kept
}

TEST(ScaledImageCache, ACopyIsRedoneWhereItsPictureWasDrawnIntoAndNeverWhereSomeoneHoldsIt) {
    auto mask = gfx::Image::create(400, 400, 4).value();
    gfx::Context::forImage(mask)->fillRect({0, 0, 100, 100}); // opaque black
    ui::ScaledImageCache& cache = ui::ScaledImageCache::shared();
    cache.clear();
    auto erase = [&](gfx::Rect points) {
        auto context =
            gfx::Context::forImage(mask, gfx::IntRect::enclosing({points.x() * 4, points.y() * 4,
                                                                  points.width() * 4, points.height() * 4}));
        context->setBlendMode(gfx::BlendMode::Copy);
        context->setFillColor(gfx::Color::clear());
        context->fillEllipse(points);
    };
    // Within two levels of rounding of a new copy: one left stale under a stroke is 255 off.
    auto expectFresh = [&](const gfx::ImagePtr& copy, const char* after) {
        EXPECT_LE(maxDifference(*copy, *gfx::scaleImage(*mask, 150, 150).value()), 2) << after;
    };

    const gfx::Image* first = cache.scaledCopy(mask, 150, 150).get();
    erase({10, 10, 20, 20});
    gfx::ImagePtr copy = cache.scaledCopy(mask, 150, 150);
    EXPECT_EQ(copy.get(), first); // redone in place: no one else had it
    expectFresh(copy, "a stroke");

    // Held while the picture changes again: the holder's pixels stay as they were.
    const uint32_t held = copy->pixel(100, 100);
    erase({60, 60, 30, 30});
    gfx::ImagePtr next = cache.scaledCopy(mask, 150, 150);
    EXPECT_NE(next.get(), copy.get());
    EXPECT_EQ(copy->pixel(100, 100), held);
    expectFresh(next, "a stroke while the copy was held");
    EXPECT_EQ(cache.count(), 1u);
}

} // namespace
