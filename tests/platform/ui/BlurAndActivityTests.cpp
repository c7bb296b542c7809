/*
 * Checks a backdrop blur view and a spinner by rendering view trees into images and reading their
 * pixels and states. The first test places a dark blur over the seam between a red half and a blue
 * half. It adds a green bar after the blur and a white square inside the blur's content view, then
 * checks the blended colours and that a changed colour behind shows up on the next render. The
 * second test compares the renderer's backdrop key before and after each change, and compares kept
 * pixels with those of a scene built afresh. The third test drives the spinner under a manual
 * clock.
 */
#include "PixelHelpers.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/BlurEffectView.h"

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

using gfx::Rect;

TEST(BlurEffectViewTest, ShowsWhatLiesBehindBlurredAndWashedAndFollowsIt) {
    auto root = ui::View::create({0, 0, 200, 100});
    auto left = ui::View::create({0, 0, 100, 100});
    left->setBackgroundColor({1, 0, 0});
    auto right = ui::View::create({100, 0, 100, 100});
    right->setBackgroundColor({0, 0, 1});
    root->addSubview(left);
    root->addSubview(right);
    // The blur spans x 50..150 and y 20..80, so the red/blue seam at x 100 runs down its middle.
    auto blur = std::make_shared<ui::BlurEffectView>(ui::BlurEffectStyle::Dark, Rect{50, 20, 100, 60});
    root->addSubview(blur);
    // The bar covers only y 0..10, above the blur's top edge at y 20, so green in the blur could
    // only come from the backdrop.
    auto above = ui::View::create({0, 0, 200, 10}); // drawn after the blur: not in its backdrop
    above->setBackgroundColor({0, 1, 0});
    root->addSubview(above);
    // The square is placed in the blur's own coordinates, so it lands at x 95..105, y 45..55 on
    // screen.
    auto sharp = ui::View::create({45, 25, 10, 10}); // content: drawn sharp over the effect
    sharp->setBackgroundColor(gfx::Color::white());
    blur->contentView()->addSubview(sharp);
    root->layoutIfNeeded();

    auto color = [](const gfx::Image& image, int x, int y) { return image.colorAt(x, y); };
    auto image = uitest::renderPlaced(*root->layer(), {200, 100});
    // Row 60 stays clear of the white square, which ends at y 55. Column 55 is 5 points in from
    // the blur's left edge, where the blur mostly gathers red.
    gfx::Color middle = color(*image, 100, 60), nearLeft = color(*image, 55, 60);
    gfx::Color wash = ui::BlurEffectView::washColor(ui::BlurEffectStyle::Dark);
    // Red and blue meet at the blur's centre, dimmed by the wash; near its left edge red rules.
    const double washed = wash.red * wash.alpha + (1 - wash.alpha) * 0.5; // half red under the wash
    // Both channels get the same value: the wash's own channel weighted by its alpha, plus half of
    // the unwashed remainder from the 50/50 red-blue mix.
    EXPECT_NEAR(middle.red, washed, 0.05);
    EXPECT_NEAR(middle.blue, washed, 0.05);
    EXPECT_GT(nearLeft.red, middle.red);
    EXPECT_LT(nearLeft.blue, middle.blue);
    EXPECT_LT(color(*image, 100, 25).green, 0.1); // the green bar above is not blurred in
    // Pixel (100, 50) is inside the white square, which is drawn sharp and unwashed.
    EXPECT_EQ(uitest::pixelAt(*image, 100, 50), uitest::kWhite);
    // Point (10, 50) lies left of the blur's x 50, so the red view shows as it is.
    EXPECT_EQ(uitest::pixelAt(*image, 10, 50), uitest::kRed); // outside: untouched

    // With both halves red there is no blue behind the blur, so only the wash's own blue is left:
    // wash.blue times wash.alpha.
    right->setBackgroundColor({1, 0, 0});
    image = uitest::renderPlaced(*root->layer(), {200, 100});
    EXPECT_NEAR(color(*image, 100, 60).blue, wash.blue * wash.alpha, 0.01);
    EXPECT_GT(color(*image, 100, 60).red, middle.red);
}

// The blurred backdrop is kept between frames: it is made again exactly when something behind
// the view, or the view's own place, changed, and what it shows always equals a backdrop made anew.
TEST(BlurEffectViewTest, KeepsItsBackdropUntilSomethingBehindItChanges) {
    // Each Scene is the same layout built from scratch, so one can be changed and rendered while
    // another is built anew for comparison. Here the green bar is 30 tall and overlaps the blur's
    // top.
    struct Scene {
        ui::ViewPtr root = ui::View::create({0, 0, 200, 100});
        ui::ViewPtr left = ui::View::create({0, 0, 100, 100});
        ui::ViewPtr right = ui::View::create({100, 0, 100, 100});
        std::shared_ptr<ui::BlurEffectView> blur =
            std::make_shared<ui::BlurEffectView>(ui::BlurEffectStyle::Dark, Rect{50, 20, 100, 60});
        ui::ViewPtr above = ui::View::create({0, 0, 200, 30});
        Scene() {
            left->setBackgroundColor({1, 0, 0});
            right->setBackgroundColor({0, 0, 1});
            above->setBackgroundColor({0, 1, 0});
            root->addSubview(left);
            root->addSubview(right);
            root->addSubview(blur);
            root->addSubview(above);
        }
        gfx::ImagePtr render() const { return uitest::renderPlaced(*root->layer(), {200, 100}); }
        // Gives the key of what lies below the blur's layer. It is empty when there is nothing to
        // keep, as the animation case at the end expects.
        std::optional<uint64_t> key() const { return ui::Renderer::keyBelow(*root->layer(), *blur->layer()); }
    };
    const struct {
        const char* change;
        // Whether the change must alter the backdrop key.
        bool behind;
        std::function<void(Scene&)> make;
    } cases[] = {
        {"a colour behind", true,
         [](Scene& s) {
             s.right->setBackgroundColor({1, 1, 0});
         }},
        {"a view behind moved", true,
         [](Scene& s) {
             s.left->setFrame({0, 0, 60, 100});
         }},
        {"a view behind hidden", true, [](Scene& s) { s.right->setHidden(true); }},
        {"a view added behind", true,
         [](Scene& s) {
             auto added = ui::View::create({80, 30, 40, 40});
             added->setBackgroundColor(gfx::Color::white());
             s.right->addSubview(added);
         }},
        {"a view put behind", true,
         [](Scene& s) {
             auto added = ui::View::create({60, 30, 40, 40});
             added->setBackgroundColor(gfx::Color::white());
             s.root->insertSubviewBelow(added, s.blur.get());
         }},
        // Its own place is not behind it (the view checks it itself): the picture still follows.
        {"the blur moved", false,
         [](Scene& s) {
             s.blur->setFrame({30, 30, 100, 60});
         }},
        {"a colour in front", false,
         [](Scene& s) {
             s.above->setBackgroundColor({0, 1, 1});
         }},
        {"a view in front moved", false,
         [](Scene& s) {
             s.above->setFrame({0, 40, 200, 30});
         }},
        {"a view added in front", false,
         [](Scene& s) {
             s.above->addSubview(ui::View::create({10, 10, 20, 20}));
         }},
    };
    // For each change: render a scene, read its key, apply the change, read the key again, then
    // compare every third pixel with a fresh scene that had the change before its first render.
    for (const auto& c : cases) {
        Scene kept;
        // Rendering first gives the scene a kept backdrop, so the later comparison checks that it
        // was updated correctly.
        kept.render();
        const auto before = kept.key();
        ASSERT_TRUE(before) << c.change;
        c.make(kept);
        kept.root->layoutIfNeeded();
        const auto after = kept.key();
        ASSERT_TRUE(after) << c.change;
        // A changed key must match exactly the cases marked behind. For the blur-moved case the
        // key stays the same, yet the pixel loop must still match the fresh scene.
        EXPECT_EQ(*after != *before, c.behind) << c.change;
        Scene fresh;
        c.make(fresh);
        fresh.root->layoutIfNeeded();
        const auto shown = kept.render(), anew = fresh.render();
        // A step of 3 samples 67 columns by 34 rows of the 200 x 100 image.
        for (int y = 0; y < 100; y += 3)
            for (int x = 0; x < 200; x += 3)
                ASSERT_EQ(uitest::pixelAt(*shown, x, y), uitest::pixelAt(*anew, x, y))
                    << c.change << " at " << x << ", " << y;
    }

    // While something behind animates there is nothing to keep.
    core::ManualClockScope clock;
    Scene animated;
    // A one-second animation of a view behind the blur. While it runs there is no key.
    ui::View::animate(1, [&] { animated.left->setAlpha(0.2); });
    EXPECT_FALSE(animated.key());
    // Moving the clock past the animation's end and draining the run loop lets it finish, after
    // which a key exists again.
    clock.advance(2);
    core::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(animated.key());
}

TEST(ActivityIndicatorTest, StepsRoundWhileAnimatingAndHidesWhenStopped) {
    core::ManualClockScope clock;
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    // A newly made spinner is 20 x 20 and starts hidden.
    EXPECT_EQ(spinner->frame().size, (gfx::Size{20, 20}));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    clock.advance(0.5);
    // Half a second at twelve steps a second is 6 steps.
    EXPECT_EQ(spinner->currentStep(), 6); // twelve steps a second
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
    // Turning hides-when-stopped off shows the spinner although it is still stopped.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    spinner->setStyle(ui::ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner->intrinsicContentSize(), (gfx::Size{37, 37}));
    std::weak_ptr<ui::View> weak = spinner;
    spinner->startAnimating();
    spinner.reset(); // the timer does not keep it
    EXPECT_TRUE(weak.expired());
    // The clock moves after the spinner is released, so a timer firing must not need the spinner
    // to be alive.
    clock.advance(1);
    // Cancelling timers keeps any timer left by this test out of later tests that share the main
    // run loop.
    core::RunLoop::main().cancelAllTimers();
}

} // namespace
