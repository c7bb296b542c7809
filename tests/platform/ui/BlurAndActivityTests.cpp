#include "PixelHelpers.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/BlurEffectView.h"

#include <gtest/gtest.h>

#include <functional>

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
    auto blur = std::make_shared<ui::BlurEffectView>(ui::BlurEffectStyle::Dark, Rect{50, 20, 100, 60});
    root->addSubview(blur);
    auto above = ui::View::create({0, 0, 200, 10}); // drawn after the blur: not in its backdrop
    above->setBackgroundColor({0, 1, 0});
    root->addSubview(above);
    auto sharp = ui::View::create({45, 25, 10, 10}); // content: drawn sharp over the effect
    sharp->setBackgroundColor(gfx::Color::white());
    blur->contentView()->addSubview(sharp);
    root->layoutIfNeeded();

    auto color = [](const gfx::Image& image, int x, int y) { return image.colorAt(x, y); };
    auto image = uitest::renderPlaced(*root->layer(), {200, 100});
    gfx::Color middle = color(*image, 100, 60), nearLeft = color(*image, 55, 60);
    gfx::Color wash = ui::BlurEffectView::washColor(ui::BlurEffectStyle::Dark);
    // Red and blue meet at the blur's centre, dimmed by the wash; near its left edge red rules.
    const double washed = wash.red * wash.alpha + (1 - wash.alpha) * 0.5; // half red under the wash
    EXPECT_NEAR(middle.red, washed, 0.05);
    EXPECT_NEAR(middle.blue, washed, 0.05);
    EXPECT_GT(nearLeft.red, middle.red);
    EXPECT_LT(nearLeft.blue, middle.blue);
    EXPECT_LT(color(*image, 100, 25).green, 0.1); // the green bar above is not blurred in
    EXPECT_EQ(uitest::pixelAt(*image, 100, 50), uitest::kWhite);
    EXPECT_EQ(uitest::pixelAt(*image, 10, 50), uitest::kRed); // outside: untouched

    right->setBackgroundColor({1, 0, 0});
    image = uitest::renderPlaced(*root->layer(), {200, 100});
    EXPECT_NEAR(color(*image, 100, 60).blue, wash.blue * wash.alpha, 0.01);
    EXPECT_GT(color(*image, 100, 60).red, middle.red);
}

// The blurred backdrop is kept between draws; every change to what lies behind the view or to its
// place makes it again, and a change in front of it does not need to. Each case is applied to a
// scene drawn before (its backdrop kept) and to a fresh one: both must show the same pixels.
TEST(BlurEffectViewTest, KeptBackdropFollowsEveryChangeBehindIt) {
    struct Scene {
        ui::ViewPtr root, back, left, right, above;
        std::shared_ptr<ui::BlurEffectView> blur;
        Scene() {
            root = ui::View::create({0, 0, 200, 100});
            back = ui::View::create({0, 0, 200, 100}); // a screen holding the views behind
            left = ui::View::create({0, 0, 100, 100});
            left->setBackgroundColor({1, 0, 0});
            right = ui::View::create({100, 0, 100, 100});
            right->setBackgroundColor({0, 0, 1});
            back->addSubview(left);
            back->addSubview(right);
            root->addSubview(back);
            blur = std::make_shared<ui::BlurEffectView>(ui::BlurEffectStyle::Light, Rect{50, 20, 100, 60});
            root->addSubview(blur);
            above = ui::View::create({60, 30, 20, 20});
            above->setBackgroundColor({0, 1, 0});
            root->addSubview(above);
            root->layoutIfNeeded();
        }
        gfx::ImagePtr draw() { return uitest::renderPlaced(*root->layer(), {200, 100}); }
    };
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
    };
    const Case cases[] = {
        {"colour behind",
         [](Scene& s) {
             s.right->setBackgroundColor({1, 1, 0});
         }},
        {"view behind moved",
         [](Scene& s) {
             s.left->setFrame({0, 0, 60, 100});
         }},
        {"view added behind",
         [](Scene& s) {
             auto bar = ui::View::create({90, 0, 20, 100});
             bar->setBackgroundColor({0, 0, 0});
             s.back->addSubview(bar);
         }},
        {"view behind hidden", [](Scene& s) { s.right->setHidden(true); }},
        {"screen behind moved",
         [](Scene& s) {
             s.back->setFrame({-30, 0, 200, 100});
         }},
        {"blur moved",
         [](Scene& s) {
             s.blur->setFrame({20, 10, 100, 60});
         }},
        {"view raised above the blur", [](Scene& s) { s.back->layer()->setZPosition(1); }},
        {"view in front changed",
         [](Scene& s) {
             s.above->setBackgroundColor({1, 0, 1});
         }},
    };
    for (const Case& c : cases) {
        Scene kept, fresh;
        (void)kept.draw();
        c.change(kept);
        c.change(fresh);
        kept.root->layoutIfNeeded();
        fresh.root->layoutIfNeeded();
        const gfx::ImagePtr a = kept.draw(), b = fresh.draw();
        int differing = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                differing += uitest::pixelAt(*a, x, y) != uitest::pixelAt(*b, x, y);
        EXPECT_EQ(differing, 0) << c.what;
    }
}

TEST(ActivityIndicatorTest, StepsRoundWhileAnimatingAndHidesWhenStopped) {
    core::ManualClockScope clock;
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    EXPECT_EQ(spinner->frame().size, (gfx::Size{20, 20}));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    clock.advance(0.5);
    EXPECT_EQ(spinner->currentStep(), 6); // twelve steps a second
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    spinner->setStyle(ui::ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner->intrinsicContentSize(), (gfx::Size{37, 37}));
    std::weak_ptr<ui::View> weak = spinner;
    spinner->startAnimating();
    spinner.reset(); // the timer does not keep it
    EXPECT_TRUE(weak.expired());
    clock.advance(1);
    core::RunLoop::main().cancelAllTimers();
}

} // namespace
