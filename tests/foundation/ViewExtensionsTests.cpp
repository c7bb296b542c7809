// The operations added to views, layers, labels and windows, and the two-column row view.

#include "foundation/CALayerExtension.h"
#include "foundation/KXContentView.h"
#include "foundation/UILabelExtension.h"
#include "foundation/UIViewExtension.h"
#include "foundation/UIWindowExtension.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/Image.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Window.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using gfx::Rect;

// Each setter changes one coordinate of the frame and leaves the rest. The expected height is
// double(0.1f), not 0.1, because the height passes through a float on the way in.
TEST(ViewExtensions, FrameSettersAndEdges) {
    auto view = ui::View::create({10, 20, 30, 40});
    qrv_setVerticalPosition(*view, 5);
    qrv_setHorizontalPosition(*view, 7);
    qrv_setWidth(*view, 100);
    qrv_setHeight(*view, 0.1f);
    EXPECT_EQ(view->frame(), (Rect{7, 5, 100, double(0.1f)}));
    EXPECT_EQ(qrv_right(*view), 107);
    // The bottom is y plus height, 5 + double(0.1f), so it is compared with a floating tolerance
    // rather than exactly.
    EXPECT_DOUBLE_EQ(qrv_bottom(*view), 5 + double(0.1f));
}

TEST(ViewExtensions, PopScalesAtSampledTimes) {
    core::ManualClockScope clock;
    auto window = ui::Window::create({0, 0, 375, 812});
    auto view = ui::View::create({100, 100, 50, 50});
    window->addSubview(view);
    // The scale is read from the presentation layer's width over the view's 50-point width, so it
    // shows the animated value at the current clock time.
    auto scaleNow = [&] { return view->layer()->presentation().frame().size.width / 50; };

    // Count 2 from 1.1: pops at 1.1, 1.06 and 1.02, each 0.1 s up and 0.1 s back.
    animateWithPopScaleMultipler(*view, 1.1, 2);
    const double peaks[] = {1.1, 1.06, 1.02};
    // Each pass covers one pop: 0.1 s of clock reaches its peak and another 0.1 s brings it back
    // to 1.
    for (double peak : peaks) {
        clock.advance(0.1);
        EXPECT_NEAR(scaleNow(), peak, 1e-6);
        clock.advance(0.1);
        EXPECT_NEAR(scaleNow(), 1, 1e-6);
    }
    // A further second lets any remaining animation finish before the resting transform is
    // checked.
    clock.advance(1);
    EXPECT_NEAR(view->transform().a, 1, 1e-9); // as it was found, up to rounding
    EXPECT_NEAR(view->transform().d, 1, 1e-9);

    // Count 0 and a negative count both pop once.
    for (int count : {0, -3}) {
        // Count 0 and count -3 both give a single pop.
        animateWithPopScaleMultipler(*view, 1.2, count);
        clock.advance(0.1);
        EXPECT_NEAR(scaleNow(), 1.2, 1e-6);
        clock.advance(0.1);
        // The extra 0.1 s reaches 0.3 s, where a second pop would be at its peak. A scale of 1
        // there shows that only one pop ran.
        clock.advance(0.1);
        EXPECT_NEAR(scaleNow(), 1, 1e-6) << count;
    }
    // The standard pop: six pops down to 1.0, 1.2 s in all.
    animateWithPop(*view);
    // With 0.2 s per pop, the peaks fall at 0.1, 0.3 and 0.5 s, so 0.5 s lands on the third peak.
    clock.advance(0.5);
    EXPECT_NEAR(scaleNow(), 1.12, 1e-6); // the third pop at its peak
    // Two more seconds run well past the 1.2 s the standard pop takes.
    clock.advance(2);
    EXPECT_NEAR(view->transform().a, 1, 1e-9);
    // Timers left on the main run loop would otherwise fire in later tests under a different
    // clock.
    core::RunLoop::main().cancelAllTimers();
}

TEST(ViewExtensions, FlipTurnsOneViewEdgeOnThenTheOtherFaceOn) {
    core::ManualClockScope clock;
    auto window = ui::Window::create({0, 0, 375, 812});
    auto front = ui::View::create({0, 0, 100, 100});
    auto back = ui::View::create({0, 0, 100, 100});
    window->addSubview(front);
    window->addSubview(back);
    bool done = false;
    // The duration passed is 0.2. By this test's timing the front face is hidden by 0.5 s and
    // completion comes by 0.8 s.
    animateWithFromView(*front, *back, 0.2, [&] { done = true; });
    EXPECT_FALSE(front->isHidden());
    EXPECT_TRUE(back->isHidden());
    // The back layer starts turned a quarter turn. Its perspective term is compared with the same
    // cos expression rather than with zero, so floating rounding cannot fail the check.
    EXPECT_DOUBLE_EQ(back->layer()->transform().m34, std::cos(M_PI / 2) * -0.003);
    clock.advance(0.2 + 0.15);
    // Partway through the first half the front layer is neither face-on nor edge-on, so m11 lies
    // strictly between the two bounds.
    double halfway = front->layer()->presentation().transform.m11; // 1 face-on, 0 edge-on
    EXPECT_GT(halfway, 0.3);
    EXPECT_LT(halfway, 0.8);
    clock.advance(0.15);
    EXPECT_TRUE(front->isHidden());
    EXPECT_FALSE(back->isHidden());
    // Completion waits for the back view to turn face-on, not just for the swap of visibility.
    EXPECT_FALSE(done);
    clock.advance(0.3);
    EXPECT_TRUE(done);
    EXPECT_EQ(back->layer()->transform(), gfx::Transform3D::identity());
    core::RunLoop::main().cancelAllTimers();
}

TEST(ViewExtensions, SnapshotAndColourOfAPoint) {
    auto view = ui::View::create({0, 0, 40, 20});
    auto red = ui::View::create({20, 0, 20, 20});
    red->setBackgroundColor({1, 0, 0});
    view->addSubview(red);

    // The parent has no background, so a point outside the red child reads as clear. A point
    // beyond the bounds does as well.
    EXPECT_EQ(colorOfPoint(*view, {5, 5}), gfx::Color::clear());
    EXPECT_EQ(colorOfPoint(*view, {30, 10}), gfx::Color(1, 0, 0, 1));
    EXPECT_EQ(colorOfPoint(*view, {300, 10}), gfx::Color::clear());

    // The old road: exactly the given size at scale 1, whatever the scale.
    auto old = getSnapshotWithSize(*view, {80, 10}, 3, false);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->pixelWidth(), 80);
    EXPECT_EQ(old->pixelHeight(), 10);
    EXPECT_EQ(old->scale(), 1);
    // The 40-point view is stretched to 80 pixels, so pixel 70 maps to x = 35, which lies inside
    // the red child's span of 20 to 40.
    EXPECT_EQ(old->colorAt(70, 5), gfx::Color(1, 0, 0, 1)); // the tree stretched into it
    // The modern road: the bounds at the scale, whatever the size.
    auto modern = getSnapshotWithSize(*view, {80, 10}, 3, true);
    ASSERT_NE(modern, nullptr);
    // 40 x 20 bounds at scale 3 give 120 x 60 pixels.
    EXPECT_EQ(modern->pixelWidth(), 120);
    EXPECT_EQ(modern->pixelHeight(), 60);
    // Before system 11 the modern road is not taken.
    core::SystemInfo::shared().setSystemVersion("10.3");
    EXPECT_EQ(getSnapshotWithSize(*view, {80, 10}, 3, true)->pixelWidth(), 80);
    core::SystemInfo::shared().setSystemVersion(std::nullopt);
}

TEST(ViewExtensions, RoundedCornersByTheFirstMatchingRule) {
    struct Case {
        bool tl, tr, bl, br;
        std::vector<gfx::Point> rounded; // corners whose very tip is cut away
    };
    // The pixel at a point covers the point and one point right and down.
    const gfx::Point TL{0, 0}, TR{99, 0}, BL{0, 49}, BR{99, 49};
    // Only the flag sets listed here are checked. Some mixtures round fewer corners than are
    // flagged: top-left plus bottom-right rounds only BR, and no flags at all still rounds TL.
    const Case cases[] = {
        {true, true, true, true, {TL, TR, BL, BR}}, {false, true, false, true, {TR, BR}},
        {true, false, true, false, {TL, BL}},       {false, false, true, true, {BL, BR}},
        {true, true, false, false, {TL, TR}},       {true, false, false, true, {BR}},
        {true, true, true, false, {TL, BL}},        {false, false, false, false, {TL}},
    };
    for (const auto& c : cases) {
        auto view = ui::View::create({0, 0, 100, 50});
        view->setBackgroundColor({0, 0, 1});
        qrv_roundCornersTopLeft(*view, c.tl, c.tr, c.bl, c.br, 10);
        for (gfx::Point corner : {TL, TR, BL, BR}) {
            bool cut = std::find(c.rounded.begin(), c.rounded.end(), corner) != c.rounded.end();
            // A tip with alpha below one half counts as cut away by the 10-point radius.
            EXPECT_EQ(colorOfPoint(*view, corner).alpha < 0.5, cut)
                << c.tl << c.tr << c.bl << c.br << " at " << corner.x << "," << corner.y;
        }
    }
}

TEST(LayerExtensions, ContentsScaleReachesTheWholeTree) {
    auto root = ui::Layer::create();
    auto child = ui::Layer::create();
    auto grandchild = ui::Layer::create();
    root->addSublayer(child);
    child->addSublayer(grandchild);
    // The scale must reach the grandchild, so the walk goes past direct sublayers.
    updateAllSublayersContentScaleTo(*root, 3);
    for (const auto& layer : {root, child, grandchild})
        EXPECT_EQ(layer->contentsScale(), 3);
}

TEST(LabelExtensions, HeightAndFontFitting) {
    auto font = txt::FontRegistry::shared().systemFont(17);
    auto label = std::make_shared<ui::Label>(Rect{0, 0, 120, 10});
    label->setFont(font);
    label->setText("A text long enough to need several lines at this width");
    // At 120 points wide the 17-point text wraps, so the returned height exceeds 40. The frame
    // keeps its origin and width and takes that height.
    double height = kx_adjustHeight(*label);
    EXPECT_GT(height, 40);
    EXPECT_EQ(label->frame(), (Rect{0, 0, 120, height}));
    // The line limit is set to the largest 32-bit int.
    EXPECT_EQ(label->numberOfLines(), 2147483647);

    qrv_setWidth(*label, 400);
    qrv_resizeHeightDependingOnText(*label);
    // At 400 points the same text wraps onto fewer lines, so the resized height is smaller.
    EXPECT_LT(label->frame().size.height, height);

    // The largest size from 35 down whose text fits the frame.
    label->setFrame({0, 0, 400, 30});
    label->setText("Fit");
    qrv_adjustFontSizeToFillItsContents(*label);
    double fitted = label->font()->pointSize();
    // The short text in a 30-point-tall frame fits at some size below the 35-point start and no
    // lower than the 4-point floor.
    EXPECT_LT(fitted, 35);
    EXPECT_GE(fitted, 4);
    // Too small even at 4 points: the font stays.
    label->setFrame({0, 0, 5, 2});
    label->setText("Nothing fits in here at all");
    qrv_adjustFontSizeToFillItsContents(*label);
    EXPECT_EQ(label->font()->pointSize(), fitted);
}

TEST(WindowExtensions, TopMostAndVisibleControllers) {
    core::ManualClockScope clock;
    auto window = ui::Window::create({0, 0, 375, 812});
    // A window without a root controller has no top-most controller, and a null start gives null.
    EXPECT_EQ(topMostController(*window), nullptr);
    EXPECT_EQ(getVisibleViewControllerFrom(nullptr), nullptr);
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    EXPECT_EQ(topMostController(*window), root.get());
    auto a = std::make_shared<ui::ViewController>();
    auto b = std::make_shared<ui::ViewController>();
    ASSERT_TRUE(root->presentViewController(a, false));
    ASSERT_TRUE(a->presentViewController(b, false));
    // The top-most controller follows the presented chain root to a to b.
    EXPECT_EQ(topMostController(*window), b.get());
    EXPECT_EQ(visibleViewController(*window), b.get());
    // A navigation controller answers for the screen it shows.
    auto inner = std::make_shared<ui::ViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(inner);
    // For a navigation controller the answer is the controller it currently shows, not the
    // navigation controller itself.
    EXPECT_EQ(getVisibleViewControllerFrom(navigation.get()), inner.get());
    // The root is cleared so the presented chain is released before the next test.
    window->setRootViewController(nullptr);
    core::RunLoop::main().cancelAllTimers();
}

TEST(ContentRow, LaysOutItsColumnsAndTakesTheRightTextsHeight) {
    auto row = std::make_shared<KXContentView>(Rect{0, 0, 300, 10});
    row->labelLeft->setText("Name");
    row->labelRight->setText("A value that is long enough to wrap onto more lines");
    // Setting the vertical offset lays the row out again with 8 points above and below the right
    // text.
    row->setOffsetVertical(8);
    const double textHeight = row->labelRight->frame().size.height;
    // The right column takes the second half of the 300-point width.
    EXPECT_EQ(row->labelRight->frame(), (Rect{150, 8, 150, textHeight}));
    // The left column ends at 145, five points short of the right column's start.
    EXPECT_EQ(row->labelLeft->frame().origin.x + row->labelLeft->frame().size.width, 145);
    // Row height is the text height plus 2 x 8 for the offsets plus 1 for the separator.
    EXPECT_EQ(row->frame().size.height, textHeight + 16 + 1);
    // The separator is the one-point strip at the very bottom, spanning the full width.
    EXPECT_EQ(row->separator->frame(), (Rect{0, textHeight + 16, 300, 1}));
    row->setOffsetRightLabel(100);
    // The right column's offset moves its x, and its height is measured again at the new width.
    EXPECT_EQ(row->labelRight->frame().origin.x, 100);
    EXPECT_GT(row->labelRight->frame().size.height, 0);
    // An empty right text still gives the row one line.
    auto empty = std::make_shared<KXContentView>(Rect{0, 0, 300, 10});
    empty->setOffsetVertical(0);
    EXPECT_GT(empty->labelRight->frame().size.height, 0);
}

} // namespace
